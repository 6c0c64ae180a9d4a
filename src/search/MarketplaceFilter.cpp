/*
 * Looks for marketplace words anywhere in a name the caller has already upper-cased, and decides
 * from the two resulting tags whether a filter lets the name through.
 */
#include "search/MarketplaceFilter.h"

bool HasEbayTag(QByteArrayView upperName)
{
    return upperName.contains(QByteArrayView("EBAY"));
}

bool HasAliTag(QByteArrayView upperName)
{
    // The blank keeps words such as "ALIGN" from counting.
    return upperName.contains(QByteArrayView("ALI ")) || upperName.contains(QByteArrayView("ALIEXPRESS"));
}

bool HasEbayTag(const QString &upperName)
{
    return upperName.contains(QLatin1String("EBAY"));
}

bool HasAliTag(const QString &upperName)
{
    return upperName.contains(QLatin1String("ALI ")) || upperName.contains(QLatin1String("ALIEXPRESS"));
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
