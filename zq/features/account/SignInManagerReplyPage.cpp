/*
 * Builds the HTTP replies that the sign-in listener sends to the browser: an HTML page for a
 * finished sign-in and a short plain-text 404. buildReplyFor settles which product is meant,
 * productFor turns its key into a name, a pair of logos and a link, and buildReplyPage puts these
 * into the page with the outcome's colours and wording. The logos are assembled once, during
 * static initialisation, and travel inside the page as data addresses, so the browser needs no
 * second request for them. That initialisation runs from top to bottom, so each constant has to
 * stay below the ones it is built from.
 */
#include "SignInManager.h"

#include <zq/vqapi/ApiClient.h>
#include <zq/vqapi/VQAPIConstants.h>

// The page that the browser shows once the callback has been answered: self-contained apart
// from its fonts and icons, in the outcome's colours, with the product's logo and link.
namespace zq::Features::Account
{
namespace
{
// These two colour the page around the box. The four below form one pair per outcome, and
// buildReplyPage uses a pair twice: the box takes the background colour, while the message
// paragraph swaps them and sets text of the background colour on the accent.
const std::string kPageBackgroundColour = "#000";
const std::string kPageTextColour = "#fff";
const std::string kSuccessBackgroundColour = "#1C2D1A";
const std::string kSuccessAccentColour = "#35E081";
const std::string kFailureBackgroundColour = "#560E32";
const std::string kFailureAccentColour = "#FE585D";

// The maker's web site (fonts, icons and the product pages) and the free edition's site.
const std::string kMakerSiteUrl = "https://www.brindlex.com";
const std::string kFreeEditionSiteUrl = "https://qlb.brindlex.com";

/** An SVG document as an image address: "data:image/svg+xml," and its markup percent-encoded. */
std::string svgImageAddress (const std::string& svg)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "data:image/svg+xml,";

    for (const auto c : svg)
    {
        // The unsigned copy matters for the table look-up below: a plain char can be negative for
        // bytes from 128 up and would then index outside the sixteen digits.
        const auto byte = static_cast<unsigned char> (c);
        // Double quotes, "#" and spaces are left out of this set on purpose of the src attribute:
        // a raw double quote would end it, and a raw "#" would start a fragment and cut the image
        // short. The apostrophe stays plain, so the attribute around the address must use double
        // quotes.
        const auto plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || std::string_view ("-_.~!*'(),/:;=").find (c) != std::string_view::npos;

        if (plain)
        {
            out += c;
        }
        else
        {
            out += '%';
            // The upper four bits come first: "#" is 0x23 and becomes "%23", a space is 0x20 and
            // becomes "%20".
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }

    return out;
}

// The family word mark: seven letter blocks drawn as white outlines.
const std::string kWordMarkPaths =
    "<path fill=\"#fff\" d=\"M0 0h22c9 0 15 5 15 13 0 5-3 9-7 11 6 2 9 6 9 12 0 9-7 15-17 15H0zm10 9v12h11c4 0 6-2 6-6s-2-6-6-6zm0 20v13h12c4 0 7-2 7-6 0-5-3-7-7-7z\"/>"
    "<path fill=\"#fff\" d=\"M48 0h22c10 0 16 6 16 15 0 7-4 12-10 14l12 22H77L66 30h-8v21H48zm10 9v13h11c4 0 7-2 7-6 0-5-3-7-7-7z\"/>"
    "<path fill=\"#fff\" d=\"M96 0h10v51H96z\"/>"
    "<path fill=\"#fff\" d=\"M118 0h10l22 33V0h10v51h-10l-22-33v33h-10z\"/>"
    "<path fill=\"#fff\" d=\"M172 0h18c15 0 25 10 25 26s-10 25-25 25h-18zm10 9v33h8c9 0 15-6 15-16 0-11-6-17-15-17z\"/>"
    "<path fill=\"#fff\" d=\"M226 0h10v42h24v9h-34z\"/>"
    "<path fill=\"#fff\" d=\"M270 0h34v9h-24v11h21v9h-21v13h24v9h-34z\"/>"
    "<path fill=\"#fff\" d=\"M312 0h12l11 17 11-17h12l-17 25 18 26h-12l-12-18-12 18h-12l18-26z\"/>";

// Size and view box share the same numbers, so one path unit is one pixel at natural size. The
// translation moves the word mark down by 4 and leaves markPaths alone, which therefore carry
// their final coordinates. The root's fill is "none", so a path in markPaths shows only with a
// fill of its own or the "mark" class.
std::string productLogo (int width, int height, const std::string& accent, const std::string& p3, const std::string& markPaths)
{
    // The plain accent is the fallback. Where display-p3 is supported, the second rule wins
    // because it comes later with the same specificity, so the two must keep this order.
    return svgImageAddress ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string (width) + "\" height=\"" + std::to_string (height)
                            + "\" viewBox=\"0 0 " + std::to_string (width) + " " + std::to_string (height) + "\" fill=\"none\">"
                            + "<style>.mark{fill:" + accent + "}@supports (color:color(display-p3 0 0 0)){.mark{fill:color(display-p3 " + p3 + ")}}</style>"
                            + "<g transform=\"translate(0 4)\">" + kWordMarkPaths + "</g>" + markPaths + "</svg>");
}

// The channels of the accent colours as fractions of 255: #35E081 is 53, 224 and 129, and 53 / 255
// = 0.2078, 224 / 255 = 0.8784, 129 / 255 = 0.5059. A changed accent colour needs a changed
// triple, or the logo keeps the old colour in browsers that support display-p3.
const std::string kSuccessP3 = "0.2078 0.8784 0.5059";
const std::string kFailureP3 = "0.9961 0.3451 0.3647";

// The two workstations' marks, drawn after the word mark in the outcome's accent colour.
const std::string kOrvixMarkPaths =
    "<path class=\"mark\" d=\"M397 30a26 26 0 1 1 52 0 26 26 0 1 1-52 0zm10 0a16 16 0 1 0 32 0 16 16 0 1 0-32 0z\"/>"
    "<path class=\"mark\" d=\"M462 8h20c9 0 14 5 14 12 0 6-3 10-8 11l10 19h-11l-9-18h-6v18h-10zm10 8v10h9c3 0 5-2 5-5s-2-5-5-5z\"/>"
    "<path class=\"mark\" d=\"M503 8h11l12 30 12-30h11l-18 42h-10z\"/>"
    "<path class=\"mark\" d=\"M556 8h10v42h-10z\"/>"
    "<path class=\"mark\" d=\"M575 8h12l11 16 11-16h12l-17 21 18 21h-12l-12-15-12 15h-12l18-21z\"/>"
    "<path class=\"mark\" d=\"M630 8h27v8h-27zm0 17h27v8h-27zm0 17h27v8h-27z\"/>";

// The ring in the fourth path is two circles drawn in opposite directions, which leaves the hole
// open under SVG's default nonzero fill rule. Drawn in the same direction, it would be a solid
// disc.
const std::string kLumoMarkPaths =
    "<path class=\"mark\" d=\"M397 8h10v34h22v8h-32z\"/>"
    "<path class=\"mark\" d=\"M437 8h10v25c0 6 4 9 9 9s9-3 9-9V8h10v25c0 11-8 18-19 18s-19-7-19-18z\"/>"
    "<path class=\"mark\" d=\"M485 8h10l13 19 13-19h10v42h-10V24l-13 19-13-19v26h-10z\"/>"
    "<path class=\"mark\" d=\"M541 29a21 21 0 1 1 42 0 21 21 0 1 1-42 0zm10 0a11 11 0 1 0 22 0 11 11 0 1 0-22 0z\"/>"
    "<path class=\"mark\" d=\"M588 20h8v18h-8z\"/>";

// Without accent-coloured marks there is nothing to vary by outcome, so productFor hands out this
// one logo for success and failure alike.
const std::string kBrandLogoSvg = svgImageAddress ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"429\" height=\"60\" viewBox=\"0 0 429 60\" fill=\"none\">"
                                                   "<g transform=\"translate(0 4)\">"
                                                   + kWordMarkPaths + "</g></svg>");
// The widths are the right edges of the last marks: 630 + 27 = 657 here and 588 + 8 = 596 for the
// pair below. A mark that reaches further right is cut off unless the width grows with it.
const std::string kOrvixLogoSuccessSvg = productLogo (657, 60, kSuccessAccentColour, kSuccessP3, kOrvixMarkPaths);
const std::string kOrvixLogoFailureSvg = productLogo (657, 60, kFailureAccentColour, kFailureP3, kOrvixMarkPaths);
const std::string kLumoLogoSuccessSvg = productLogo (596, 59, kSuccessAccentColour, kSuccessP3, kLumoMarkPaths);
const std::string kLumoLogoFailureSvg = productLogo (596, 59, kFailureAccentColour, kFailureP3, kLumoMarkPaths);

struct Product
{
    std::string name;
    // Points to a constant of this file, which lives as long as the program, so returning a
    // Product does not copy the long logo text.
    const std::string* successLogo;
    const std::string* failureLogo;
    std::string link;
};

// Keys compare exactly, and a key that matches none of the four falls through to the general name,
// logo and site, so an unknown product still gets a complete page.
Product productFor (const std::string& key)
{
    if (key == VQAPI::kClientKeyQlb)
        return { "Brindlex by Vantrel", &kBrandLogoSvg, &kBrandLogoSvg, kFreeEditionSiteUrl + "/" };

    if (key == VQAPI::kClientKeyOrvix)
        return { "Brindlex Orvix", &kOrvixLogoSuccessSvg, &kOrvixLogoFailureSvg, kMakerSiteUrl + "/orvix" };

    if (key == VQAPI::kClientKeyLumo)
        return { "Brindlex Lumo", &kLumoLogoSuccessSvg, &kLumoLogoFailureSvg, kMakerSiteUrl + "/lumo" };

    if (key == VQAPI::kClientKeyDorvane)
        return { "Brindlex Dorvane", &kBrandLogoSvg, &kBrandLogoSvg, kMakerSiteUrl + "/" };

    return { "Brindlex", &kBrandLogoSvg, &kBrandLogoSvg, kMakerSiteUrl + "/" };
}
} // namespace

// The texts go into the markup as they are, without escaping, so callers must pass HTML-ready
// text; the failure message relies on this for its line breaks. The colours are inserted into the
// style sheet in the same way.
std::string SignInManager::buildReplyPage (const std::string& backgroundColour,
                                           const std::string& accentColour,
                                           const std::string& productName,
                                           const std::string& heading,
                                           const std::string& message,
                                           const std::string& logo,
                                           const std::string& link)
{
    // The head gives no Content-Length, so the browser takes the closing of the connection as the
    // end of the page, and the sender has to close it after the last byte. A failed sign-in goes
    // out as 200 too; the page itself tells the outcomes apart.
    std::string page = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n";

    page += "<!DOCTYPE html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "\t<meta charset=\"UTF-8\">\n"
            "\t<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
            "\t<title>"
            + productName + " - " + heading + "</title>\n"
            + "\t<link rel=\"icon\" type=\"image/svg+xml\" href=\"" + kMakerSiteUrl + "/favicon.svg\">\n"
            + "\t<link rel=\"icon\" type=\"image/png\" sizes=\"32x32\" href=\"" + kMakerSiteUrl + "/favicon-32x32.png\">\n"
            + "\t<meta name=\"description\" content=\"An accessible music creation tool to enhance and simplify modern workflows.\">\n"
            + "\t<style>\n";

    // Both weights of a family are declared under one name, and the browser chooses the file by
    // font-weight.
    const auto fontFace = [] (const std::string& family, const std::string& file, int weight) {
        return "\t\t@font-face {\n\t\t\tfont-family: \"" + family + "\";\n\t\t\tsrc: url(\"" + kMakerSiteUrl + "/fonts/" + file
               + "\") format(\"woff2\");\n\t\t\tfont-weight: " + std::to_string (weight) + ";\n\t\t\tfont-style: normal;\n\t\t}\n";
    };

    page += fontFace ("Brindlex Sans", "brindlex-sans-regular.woff2", 400);
    page += fontFace ("Brindlex Sans", "brindlex-sans-medium.woff2", 500);
    page += fontFace ("Brindlex Mono", "brindlex-mono-regular.woff2", 400);
    page += fontFace ("Brindlex Mono", "brindlex-mono-bold.woff2", 700);

    // The root font size scales the whole box, since its measures are in rem. With the usual
    // 16-pixel default, 62.5% makes 1rem 10 pixels and the 40rem box 400 pixels wide. A window
    // 1500 pixels wide matches both the 1280 and the 1440 rule; the later one wins with 80%,
    // giving 12.8 pixels and a 512-pixel box. The rules must therefore stay in ascending order.
    page += "\t\thtml {\n\t\t\tfont-size: 62.5%;\n\t\t}\n"
            "\t\t@media (min-width: 1280px) {\n\t\t\thtml {\n\t\t\t\tfont-size: 75%;\n\t\t\t}\n\t\t}\n"
            "\t\t@media (min-width: 1440px) {\n\t\t\thtml {\n\t\t\t\tfont-size: 80%;\n\t\t\t}\n\t\t}\n"
            "\t\t@media (min-width: 1600px) {\n\t\t\thtml {\n\t\t\t\tfont-size: 90%;\n\t\t\t}\n\t\t}\n"
            "\t\t@media (min-width: 1920px) {\n\t\t\thtml {\n\t\t\t\tfont-size: 100%;\n\t\t\t}\n\t\t}\n"
            "\t\tbody {\n\t\t\tmargin-top: 5rem;\n"
            "\t\t\tfont-family: \"Brindlex Sans\", -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, sans-serif;\n"
            "\t\t\tbackground: "
            + kPageBackgroundColour + ";\n\t\t\tcolor: " + kPageTextColour + ";\n\t\t\ttext-align: left;\n\t\t}\n"
            + "\t\t.container {\n\t\t\tpadding: 0;\n\t\t\tmax-width: 40rem;\n\t\t\tmargin: auto;\n\t\t\tbackground: " + backgroundColour + ";\n\t\t}\n"
            + "\t\t.header {\n\t\t\tpadding: 3rem;\n\t\t\tpadding-bottom: 0;\n\t\t}\n"
            + "\t\t.brindlex-logo {\n\t\t\theight: 2.0rem;\n\t\t\tmargin-bottom: 1.5rem;\n\t\t}\n"
            + "\t\th1 {\n\t\t\tmargin-top: 0;\n\t\t\tmargin-bottom: 1.5rem;\n\t\t\tfont-size: 2.25rem;\n\t\t\tfont-weight: normal;\n\t\t}\n"
            + "\t\tp {\n\t\t\tpadding: 1.5rem 3rem;\n\t\t\tfont-size: 1.5rem;\n\t\t\tcolor: " + backgroundColour + ";\n\t\t\tbackground: " + accentColour
            + ";\n\t\t\tmargin-bottom: 0;\n\t\t}\n"
            + "\t</style>\n"
            + "</head>\n"
            + "<body>\n"
            + "\t<div class=\"container\">\n"
            + "\t\t<div class=\"header\">\n"
            + "\t\t\t<a href=\"" + link + "\"><img class=\"brindlex-logo\" src=\"" + logo + "\" alt=\"Brindlex Logo\"></a>\n"
            + "\t\t\t<h1>" + heading + "</h1>\n"
            + "\t\t</div>\n"
            + "\t\t<p>" + message + "</p>\n"
            + "\t</div>\n"
            + "</body>\n"
            + "</html>\n";

    return page;
}

std::string SignInManager::buildReplyFor (const std::string& key, bool success)
{
    auto productKeyOfPage = key;

    if (productKeyOfPage.empty())
    {
        std::string version, secret;
        // The call fills in the key along with a version and a secret; those two are not used
        // further and stay out of the page.
        VQAPI::ApiClient::GetInstance()->GetClientCredentials (productKeyOfPage, version, secret);
    }

    const auto product = productFor (productKeyOfPage);

    if (success)
        return buildReplyPage (kSuccessBackgroundColour, kSuccessAccentColour, product.name, "Sign-in Successful",
                               "You have successfully signed in to " + product.name + ". You may close this window.",
                               *product.successLogo, product.link);

    return buildReplyPage (kFailureBackgroundColour, kFailureAccentColour, product.name, "Sign-in Failed",
                           "There's a problem with signing in, which might be caused by network issues.<br><br> Please close this browser window "
                           "and try logging in again.  If you keep having trouble, please check your firewall settings.",
                           *product.failureLogo, product.link);
}

// Content-Length has to equal the byte count of the body: "Not Found" is 3 + 1 + 5 = 9. Change the
// text and the number together.
std::string SignInManager::buildNotFoundReply()
{
    return "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found";
}
} // namespace zq::Features::Account
