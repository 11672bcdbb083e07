#pragma once

namespace browser {

// The pages of a browser window's page panel, by index: what the navigator decides to show and
// what the window's panel shows.
enum PanelPage { pageLoading = 0, pageHome = 1, pageDocument = 2, pageSearchResults = 3 };

} // namespace browser
