/*
 * Builds the table of default style kinds, each an optional base kind plus styles keyed by state
 * variant. Small helpers turn colour ids into styles and styles into entries, and the finished
 * table is built on the first request and shared from then on. A field left unset here is a
 * request to inherit, so the final look of a kind depends on LookAndFeel::resolveKind walking down
 * its base kinds.
 */
#include "DefaultStyleTable.h"

namespace zq::View::Presentation
{
namespace
{
using Edges = ControlStyle::Edges;

/** Colours of a row: border, background and text colour ids (unset where 0). */
ControlStyle colours (int border, int background, int text)
{
    // An id of 0 leaves the field unset instead of storing a colour, so a base kind's colour can
    // show through when rows are merged.
    ControlStyle style;

    if (border != 0)
        style.borderColourId = border;

    if (background != 0)
        style.backgroundColourId = background;

    if (text != 0)
        style.textColourId = text;

    return style;
}

StyleEntry entry (std::map<int, ControlStyle> states, std::optional<int> baseKind = std::nullopt)
{
    return StyleEntry { baseKind, std::move (states) };
}

StyleEntry baseOnly (int baseKind)
{
    // With no rows of its own, the kind resolves to its base's style for the same state.
    return StyleEntry { baseKind, {} };
}

std::map<int, StyleEntry> buildTable()
{
    // The assignments can stand in any order, because base kinds are looked up by id only when a
    // style is resolved: 1020 names 1061 well before that entry is added. An entry with rows needs
    // row 1, the fallback for states without a row of their own.
    std::map<int, StyleEntry> table;

    table[1] = entry ({ { 1, colours (100, 100, 100) } });
    table[1000] = entry ({ { 1, colours (0, 4060, 4061).withJustification (33) },
                           { 2, colours (0, 4062, 4063).withJustification (33) } });
    table[1001] = entry ({ { 1, colours (0, 4064, 4065) }, { 2, colours (0, 4066, 4067) } });
    table[1002] = entry ({ { 1, colours (0, 4068, 4069).withJustification (33) },
                           { 2, colours (0, 4070, 4071).withJustification (33) } });

    const auto checkText = colours (0, 0, 4109).withJustification (33);
    table[1003] = entry ({ { 1, checkText }, { 2, checkText }, { 4, checkText } });
    table[1004] = entry ({ { 1, checkText } });

    {
        auto normal = colours (4343, 4344, 4345).withJustification (33);
        normal.cornerRadius = 4.0f;
        // Rows of one kind are not merged with each other. Rows 2 and 4 set only background and
        // text and 1005 has no base, so row 1's justification 33 and corner radius 4.0 do not
        // reach them.
        table[1005] = entry ({ { 1, normal }, { 2, colours (0, 4346, 4347) }, { 4, colours (0, 4348, 4349) } });
    }
    {
        auto knob = colours (4072, 4073, 4075);
        knob.accentColourId = 4074;
        knob.bevel = true;
        table[1006] = entry ({ { 1, knob } });
    }

    table[1020] = baseOnly (1061);
    table[1021] = baseOnly (1062);
    {
        ControlStyle style;
        style.fontId = 5;
        style.justification = 36;
        // The chain runs 1042, 1046, 1000: the background comes from 1000, the text colour from
        // 1046, and font and justification from this row.
        table[1042] = entry ({ { 1, style } }, 1046);
    }
    table[1043] = entry ({ { 1, colours (5166, 5167, 5168) } });
    {
        auto style = colours (101, 4095, 4094);
        style.borderWidths = Edges { 3.0f, 3.0f, 3.0f, 3.0f };
        style.fontId = 2;
        style.justification = 33;
        style.insets = Edges { 2.5f, 2.5f, 2.5f, 2.5f };
        table[1044] = entry ({ { 1, style } });
    }
    {
        auto style = colours (0x1002820, 0, 0);
        style.borderWidths = Edges { 0.0f, 0.0f, 1.0f, 0.0f };
        table[1045] = entry ({ { 1, style } });
    }
    {
        auto style = colours (0, 0, 0x1002820);
        style.insets = Edges { 5.0f, 0.0f, 5.0f, 0.0f };
        // Variant 2 still differs although only row 1 exists here: 1000 supplies its own row 2
        // with background 4062, then this row replaces text colour 4063 with 0x1002820.
        table[1046] = entry ({ { 1, style } }, 1000);
    }
    {
        ControlStyle style;
        style.justification = 9;
        style.insets = Edges { 5.0f, 0.0f, 0.0f, 0.0f };
        style.textMode = 2;
        table[1047] = entry ({ { 1, style } }, 1046);
    }
    table[1048] = baseOnly (1043);
    {
        auto style = colours (0x1002820, 0, 0);
        style.borderWidths = Edges { 0.0f, 0.0f, 1.0f, 0.0f };
        style.fontId = 5;
        style.justification = 33;
        table[1049] = entry ({ { 1, style } }, 1046);
    }
    {
        ControlStyle style;
        // The zeros have to be set explicitly; left unset, the insets of 1046 would be inherited.
        style.insets = Edges { 0.0f, 0.0f, 0.0f, 0.0f };
        style.textMode = 2;
        table[1050] = entry ({ { 1, style } }, 1046);
    }
    table[1051] = baseOnly (1001);
    table[1052] = baseOnly (1002);
    table[1053] = baseOnly (1003);
    table[1054] = baseOnly (1004);
    table[1055] = baseOnly (1005);
    table[1056] = baseOnly (1006);
    {
        ControlStyle style;
        style.justification = 36;
        table[1057] = entry ({ { 1, style } }, 1046);
    }
    table[1058] = baseOnly (1020);
    {
        auto style = colours (5157, 5158, 5159);
        style.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
        style.shape = 0;
        style.cornerRadius = 4.0f;
        table[1059] = entry ({ { 1, style }, { 2, style } });
    }
    {
        auto normal = colours (5160, 5161, 5162);
        normal.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
        normal.fontId = 4;
        normal.insets = Edges { 0.0f, 2.0f, 0.0f, 2.0f };
        normal.shape = 0;
        normal.cornerRadius = 3.0f;
        normal.iconSize = 12.0f;

        // Copying the normal row carries its widths, font, insets, shape, radius and icon size
        // into row 2, which would not get them from row 1 otherwise.
        auto on = normal;
        on.borderColourId = 5163;
        on.backgroundColourId = 5164;
        on.textColourId = 5165;
        table[1060] = entry ({ { 1, normal }, { 2, on } });
    }

    const auto pill = [] (int border, int background, int text, bool inset) {
        auto style = colours (border, background, text);
        style.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
        style.shape = 1;

        if (inset)
            style.insets = Edges { 0.0f, 2.0f, 0.0f, 2.0f };

        return style;
    };

    table[1061] = entry ({ { 1, pill (5145, 5146, 5147, false) }, { 2, pill (5148, 5149, 5150, false) } });
    table[1062] = entry ({ { 1, pill (5151, 5152, 5153, true) }, { 2, pill (5154, 5155, 5156, true) } });
    return table;
}
} // namespace

const std::map<int, StyleEntry>& getDefaultStyleTable()
{
    // The language initialises this static once, even when first calls overlap. Look-and-feels
    // work on a copy, so kinds they add stay out of it.
    static const auto table = buildTable();
    return table;
}
} // namespace zq::View::Presentation
