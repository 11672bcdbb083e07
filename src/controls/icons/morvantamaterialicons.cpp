#include "controls/icons/morvantamaterialicons.h"

#include "controls/icons/iconsupport.h"
#include "controls/icons/morvantasvg.h"
#include "platform/errors.h"

#include <memory>

namespace controls {

namespace {

const QString kTableResource = QStringLiteral(":/icons/materialicons.json");
const QString kSizeKey = QStringLiteral("24px");
constexpr double kDefaultSize = 512;

using SharedSet = iconsupport::SharedIconSet<MorvantaMaterialIcons>;

} // namespace

MorvantaMaterialIcons::MorvantaMaterialIcons()
    : MorvantaMaterialIcons(SharedSet::tableText(kTableResource)) {}

MorvantaMaterialIcons::MorvantaMaterialIcons(const QByteArray &tableText)
    : mIcons(iconsupport::parseTable(tableText, QStringLiteral("Material Icons"))) {
    MorvantaSVG::Initialize();
}

MorvantaMaterialIcons &MorvantaMaterialIcons::sharedInstance() {
    return SharedSet::instance(kTableResource);
}

void MorvantaMaterialIcons::UseTable(const QByteArray &tableText) {
    SharedSet::useTable(tableText);
}

void MorvantaMaterialIcons::UseEmbeddedTable() {
    SharedSet::useTable(std::nullopt);
}

QString MorvantaMaterialIcons::categoryToString(IconCategories category) {
    switch (category) {
    case IconCategories::Action:
        return QStringLiteral("action");
    case IconCategories::Alert:
        return QStringLiteral("alert");
    case IconCategories::AV:
        return QStringLiteral("av");
    case IconCategories::Communication:
        return QStringLiteral("communication");
    case IconCategories::Content:
        return QStringLiteral("content");
    case IconCategories::Device:
        return QStringLiteral("device");
    case IconCategories::Editor:
        return QStringLiteral("editor");
    case IconCategories::File:
        return QStringLiteral("file");
    case IconCategories::Hardware:
        return QStringLiteral("hardware");
    case IconCategories::Home:
        return QStringLiteral("home");
    case IconCategories::Image:
        return QStringLiteral("image");
    case IconCategories::Maps:
        return QStringLiteral("maps");
    case IconCategories::Navigation:
        return QStringLiteral("navigation");
    case IconCategories::Notification:
        return QStringLiteral("notification");
    case IconCategories::Places:
        return QStringLiteral("places");
    case IconCategories::Social:
        return QStringLiteral("social");
    case IconCategories::Toggle:
        return QStringLiteral("toggle");
    }
    return {};
}

QString MorvantaMaterialIcons::typeToString(IconTypes type) {
    switch (type) {
    case IconTypes::Filled:
        return QStringLiteral("materialicons");
    case IconTypes::Outlined:
        return QStringLiteral("materialiconsoutlined");
    case IconTypes::Round:
        return QStringLiteral("materialiconsround");
    case IconTypes::Sharp:
        return QStringLiteral("materialiconssharp");
    case IconTypes::TwoTone:
        return QStringLiteral("materialiconstwotone");
    }
    return {};
}

QString MorvantaMaterialIcons::getIcon(const QJsonObject &icon, IconTypes type) {
    for (int style = int(type); style >= int(IconTypes::Filled); --style) {
        const QJsonObject sizes = icon.value(typeToString(IconTypes(style))).toObject();
        const auto found = sizes.constFind(kSizeKey);
        if (found != sizes.constEnd()) {
            return found->toString();
        }
    }
    return {};
}

bool MorvantaMaterialIcons::HasRepresentation(IconCategories category, IconTypes type, const QString &name) {
    const QJsonObject icons = sharedInstance().mIcons.value(categoryToString(category)).toObject();
    const auto found = icons.constFind(name);
    if (found == icons.constEnd()) {
        return false;
    }
    return found->toObject().contains(typeToString(type));
}

QImage MorvantaMaterialIcons::Render(IconCategories category, IconTypes type, const QString &name,
                                     const std::optional<platform::ColorGroup> &color, double width,
                                     double height) {
    const MorvantaMaterialIcons &self = sharedInstance();
    if (!HasRepresentation(category, type, name)) {
        return {};
    }
    if (width <= 0) {
        width = kDefaultSize;
    }
    if (height <= 0) {
        height = kDefaultSize;
    }
    const QJsonObject icons = self.mIcons.value(categoryToString(category)).toObject();
    const auto found = icons.constFind(name);
    if (found == icons.constEnd()) {
        throw platform::KeyNotFoundException(QStringLiteral("Icon name '") % name %
                                             QStringLiteral("' does not exist."));
    }
    const QString svg = getIcon(found->toObject(), type);
    if (svg.isEmpty()) {
        throw platform::RuntimeException(QStringLiteral("Icon named '") % name %
                                         QStringLiteral("' does not appear to have a a representation for ") %
                                         typeToString(type) % QLatin1Char('.'));
    }
    const QImage raster =
        MorvantaSVG::Render(svg, iconsupport::truncatedSize(width), iconsupport::truncatedSize(height));
    if (raster.isNull() || !color) {
        return raster;
    }
    return iconsupport::tint(raster, color->current());
}

QStringList MorvantaMaterialIcons::Names(IconCategories category) {
    return sharedInstance().mIcons.value(categoryToString(category)).toObject().keys();
}

} // namespace controls
