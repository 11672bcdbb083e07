#pragma once

#include "databases/versionrecord.h"
#include "databases/versionsfolder.h"

#include <QStringList>

#include <vector>

namespace databases {

// The texts of the version list's rows.
namespace VersionRows {

QString availableOffline();
QString downloadRequired();

// The three texts of a product's row: its name, then its release or date, then its status.
QStringList productTexts(const Product &product, const VersionsFolder &folder);

struct VersionRow {
    QStringList texts;
    VersionRecordPtr record;
    bool last = false; // the product's lowest version: the bottom of its card
};
// A product's version rows, highest number first.
std::vector<VersionRow> versionRows(const ProductVersions &versions);

// How a version's date reads on its row.
QString dateText(const QDateTime &date);

} // namespace VersionRows

} // namespace databases
