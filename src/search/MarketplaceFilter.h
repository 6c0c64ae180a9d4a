#pragma once

#include <QByteArrayView>
#include <QString>

// The marketplace radio buttons of the main window.
enum class MarketplaceFilter { All, Both, Ebay, Ali };

// Tags of an upper-cased name (ASCII letters upper-cased only): "EBAY", and "ALI " or
// "ALIEXPRESS", each at the start of a word. The byte forms work on UTF-8 names: ASCII bytes
// never occur inside a multi-byte character.
bool HasEbayTag(QByteArrayView upperName);
bool HasAliTag(QByteArrayView upperName);
bool HasEbayTag(const QString &upperName);
bool HasAliTag(const QString &upperName);
// "AMAZON" at the start of a word: marked in the list, no filter of its own.
bool HasAmazonTag(const QString &upperName);

bool PassesMarketplaceFilter(MarketplaceFilter filter, bool ebayTag, bool aliTag);
