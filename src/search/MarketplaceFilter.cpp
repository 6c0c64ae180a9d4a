#include "search/MarketplaceFilter.h"

namespace
{

// A marketplace word counts at the start of a word only (the name's start, or after a character
// that is no letter or digit), so that "Bali beach" or "Denali trip" is no marketplace item.
// A byte of a multi-byte character counts as a letter.
template <typename Text, typename Char> bool AtWordStart(const Text &upperName, const Text &word, Char at)
{
    for (qsizetype from = 0;;) {
        const qsizetype i = upperName.indexOf(word, from);
        if (i < 0)
            return false;
        if (i == 0 || !at(upperName, i - 1))
            return true;
        from = i + 1;
    }
}

bool WordByte(QByteArrayView text, qsizetype i)
{
    const uchar c = uchar(text[i]);
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool WordChar(const QString &text, qsizetype i)
{
    return text.at(i).isLetterOrNumber();
}

} // namespace

bool HasEbayTag(QByteArrayView upperName)
{
    return AtWordStart(upperName, QByteArrayView("EBAY"), WordByte);
}

bool HasAliTag(QByteArrayView upperName)
{
    return AtWordStart(upperName, QByteArrayView("ALI "), WordByte) ||
           AtWordStart(upperName, QByteArrayView("ALIEXPRESS"), WordByte);
}

bool HasEbayTag(const QString &upperName)
{
    return AtWordStart(upperName, QStringLiteral("EBAY"), WordChar);
}

bool HasAliTag(const QString &upperName)
{
    return AtWordStart(upperName, QStringLiteral("ALI "), WordChar) ||
           AtWordStart(upperName, QStringLiteral("ALIEXPRESS"), WordChar);
}

bool HasAmazonTag(const QString &upperName)
{
    return AtWordStart(upperName, QStringLiteral("AMAZON"), WordChar);
}

bool PassesMarketplaceFilter(MarketplaceFilter filter, bool ebayTag, bool aliTag)
{
    switch (filter) {
    case MarketplaceFilter::All:
        return true;
    case MarketplaceFilter::Both:
        return ebayTag || aliTag;
    case MarketplaceFilter::Ebay:
        return ebayTag;
    case MarketplaceFilter::Ali:
        return aliTag;
    }
    // Reached only by a value outside the enumeration, which filters nothing.
    return true;
}
