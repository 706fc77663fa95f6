#pragma once

namespace zq::Features
{
/**
    The catalog of the product family and its update checks.

    For now this holds the catalog's identifiers, which the whole program shares; the manager
    itself (versions document, build records, listeners) joins them here.
*/
class UpdateManager
{
public:
    /** A product of the catalog. */
    enum class ClientId
    {
        Qlb = 0,
        Orvix = 1,
        Lumo = 2,
        Dorvane = 3,
        Instruments = 6,
        Thwackel = 7,
        Kettrune = 8,
        Palettor = 9,
        HelpDocs = 10,
        Rzk = 14,
        Tonavik = 15,
        Basalplug = 16,
        Quorvex = 17,
        Stripvane = 18,
        ZelToScriptolo = 19,
        None = 100
    };

    /** A release channel of the versions document. */
    enum class Channel
    {
        Beta = 0,
        EarlyAccess = 1,
        Production = 2,
        AddOns = 3,
        Rollback = 4,
        Unknown = 100
    };
};
} // namespace zq::Features
