#include "controls/icons/morvantafontawesome.h"

#include "controls/icons/iconsupport.h"
#include "controls/icons/morvantasvg.h"
#include "platform/errors.h"

#include <memory>

namespace controls {

namespace {

const QString kTableResource = QStringLiteral(":/icons/fontawesome.json");

using SharedSet = iconsupport::SharedIconSet<MorvantaFontAwesome>;

} // namespace

MorvantaFontAwesome::MorvantaFontAwesome() : MorvantaFontAwesome(SharedSet::tableText(kTableResource)) {}

MorvantaFontAwesome::MorvantaFontAwesome(const QByteArray &tableText)
    : mIcons(iconsupport::parseTable(tableText, QStringLiteral("Font Awesome"))) {
    MorvantaSVG::Initialize();
}

MorvantaFontAwesome &MorvantaFontAwesome::sharedInstance() {
    return SharedSet::instance(kTableResource);
}

void MorvantaFontAwesome::UseTable(const QByteArray &tableText) {
    SharedSet::useTable(tableText);
}

void MorvantaFontAwesome::UseEmbeddedTable() {
    SharedSet::useTable(std::nullopt);
}

QString MorvantaFontAwesome::typeToString(IconTypes type) {
    switch (type) {
    case IconTypes::Regular:
        return QStringLiteral("regular");
    case IconTypes::Solid:
        return QStringLiteral("solid");
    case IconTypes::Brands:
        return QStringLiteral("brands");
    }
    return {};
}

QImage MorvantaFontAwesome::Render(IconTypes type, QString name,
                                   const std::optional<platform::ColorGroup> &color, double width,
                                   double height) {
    const MorvantaFontAwesome &self = sharedInstance();
    if (name.isEmpty()) {
        throw platform::RuntimeException(QStringLiteral("Empty icon name supplied."));
    }
    if (name.startsWith(QLatin1String("fa-"))) {
        name.remove(0, 3);
    }
    if (width <= 0 || height <= 0) {
        throw platform::RuntimeException(QStringLiteral("Invalid icon dimensions supplied: ") %
                                         iconsupport::plainNumber(width) % QLatin1Char('x') %
                                         iconsupport::plainNumber(height));
    }
    const QJsonObject style = self.mIcons.value(typeToString(type)).toObject();
    const auto found = style.constFind(name);
    if (found == style.constEnd()) {
        throw platform::KeyNotFoundException(QStringLiteral("Icon name '") % name %
                                             QStringLiteral("' does not exist."));
    }
    const QString svg = found->toString();
    if (svg.isEmpty()) {
        throw platform::RuntimeException(QStringLiteral("Icon named '") % name %
                                         QStringLiteral("' does not appear to have any data."));
    }
    const QImage raster =
        MorvantaSVG::Render(svg, iconsupport::truncatedSize(width), iconsupport::truncatedSize(height));
    if (raster.isNull() || !color) {
        return raster;
    }
    return iconsupport::tint(raster, color->current());
}

QStringList MorvantaFontAwesome::Names(IconTypes type) {
    return sharedInstance().mIcons.value(typeToString(type)).toObject().keys();
}

} // namespace controls
