#include <platform/Locale.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

namespace
{
struct LocaleCase
{
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* country;
};

void setOrUnset (dorvane::test::TemporaryEnvironment& environment, const char* name, const char* value)
{
    if (value == nullptr)
        environment.unset (name);
    else
        environment.set (name, value);
}

TEST (Locale, ReadsLanguageAndCountryFromThePosixLocale)
{
    const LocaleCase cases[] = {
        { nullptr, nullptr, "de_DE.UTF-8", "de", "DE" },
        { nullptr, nullptr, "fr_CA", "fr", "CA" },
        { nullptr, nullptr, "pt_BR.UTF-8@euro", "pt", "BR" },
        { nullptr, nullptr, "sr_RS@latin", "sr", "RS" },
        { nullptr, nullptr, "ast_ES.UTF-8", "ast", "ES" },
        { nullptr, nullptr, "EN_gb", "en", "GB" },
        { nullptr, nullptr, "de", "de", "US" },
        { nullptr, nullptr, "ja.UTF-8", "ja", "US" },
        { nullptr, nullptr, "C", "en", "US" },
        { nullptr, nullptr, "C.UTF-8", "en", "US" },
        { nullptr, nullptr, "POSIX", "en", "US" },
        { nullptr, nullptr, "", "en", "US" },
        { nullptr, nullptr, nullptr, "en", "US" },
        { nullptr, nullptr, "12_34", "en", "US" },
        { nullptr, nullptr, "de_DEU", "en", "US" },
        { nullptr, nullptr, "_DE", "en", "US" },
        { nullptr, nullptr, "!!", "en", "US" },
        // Precedence: LC_ALL, then LC_MESSAGES, then LANG; empty values do not count.
        { "it_IT.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "it", "IT" },
        { "", "es_MX.UTF-8", "de_DE.UTF-8", "es", "MX" },
        { nullptr, "", "nl_BE.UTF-8", "nl", "BE" },
        { "C", nullptr, "de_DE.UTF-8", "en", "US" },
    };

    for (const auto& c : cases)
    {
        dorvane::test::TemporaryEnvironment environment;
        setOrUnset (environment, "LC_ALL", c.lcAll);
        setOrUnset (environment, "LC_MESSAGES", c.lcMessages);
        setOrUnset (environment, "LANG", c.lang);

        const auto description = juce::String ("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)")
                                 + " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "(unset)")
                                 + " LANG=" + (c.lang ? c.lang : "(unset)");

        EXPECT_EQ (platform::getUserLanguageCode(), c.language) << description;
        EXPECT_EQ (platform::getUserCountryCode(), c.country) << description;
    }
}
} // namespace
