#pragma once

#include <QString>

namespace core {

// Fixed names of this program.
namespace AppIdentity {
// Names the program's folder in the user's application-data folder.
inline QString applicationIdentifier() {
    return QStringLiteral("com.cendrivox.docsviewer");
}
// Names the folder of the page file in the temporary folder.
inline QString pageIdentifier() {
    return QStringLiteral("com.cendrivox.docsviewer.pages");
}
// The display name, also the key of this program in the update list.
inline QString applicationName() {
    return QStringLiteral("Cendrivox Documentation Viewer");
}
} // namespace AppIdentity

} // namespace core
