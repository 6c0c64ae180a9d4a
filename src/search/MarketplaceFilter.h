#pragma once

#include <QByteArrayView>
#include <QString>

// The marketplace radio buttons of the main window.
enum class MarketplaceFilter { All, Both, Ebay, Ali };

// Tags of an upper-cased name (ASCII letters upper-cased only). The byte forms
// work on UTF-8 names: ASCII bytes never occur inside a multi-byte character.
bool HasEbayTag(QByteArrayView upperName);
bool HasAliTag(QByteArrayView upperName);
bool HasEbayTag(const QString &upperName);
bool HasAliTag(const QString &upperName);

bool PassesMarketplaceFilter(MarketplaceFilter filter, bool ebayTag, bool aliTag);
