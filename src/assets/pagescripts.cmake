# The assembled page's own scripts, embedded as :/web/page/<name> and placed in the page after
# its content, each in a script element of its own:
# - carousel.js starts the preview carousel, when the page has one;
# - highlighting.js highlights every block in document order, in slices of 150 ms: detecting the
#   languages of a large page's blocks takes seconds, and the page must show and scroll meanwhile.
#   Shorter slices cost more than they give: every frame drawn between two slices of a large page
#   takes long. A slice rewrites its blocks, so whatever must see the final blocks (the marking)
#   waits for the last, through window.afterHighlighting;
# - sections.js names and shows the back-to-top button and reports the first anchor in view
#   whenever it changes; the host bridge may be missing when the page is shown outside the viewer.
qt_add_resources(cvx_assets cvx_page_scripts
    PREFIX /web/page
    BASE ${CMAKE_CURRENT_LIST_DIR}/pagescripts
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/pagescripts/carousel.js
        ${CMAKE_CURRENT_LIST_DIR}/pagescripts/highlighting.js
        ${CMAKE_CURRENT_LIST_DIR}/pagescripts/sections.js)
