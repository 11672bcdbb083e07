# The web libraries that every assembled page carries inline, embedded from the pinned npm
# packages (package.json and package-lock.json at the project's root, installed by
# tools/install-deps.sh) as :/web/<name>.
set(cvx_web_modules ${PROJECT_SOURCE_DIR}/node_modules)
set(cvx_web_libraries
    "bootstrap/dist/css/bootstrap.min.css=bootstrap.min.css"
    "bootstrap/dist/js/bootstrap.bundle.min.js=bootstrap.bundle.min.js"
    "mark.js/dist/mark.es6.min.js=mark.es6.min.js"
    "@highlightjs/cdn-assets/highlight.min.js=highlight.min.js"
    "@highlightjs/cdn-assets/styles/default.min.css=highlight-default.min.css"
    "@highlightjs/cdn-assets/styles/tokyo-night-dark.min.css=highlight-tokyo-night-dark.min.css")

set(cvx_web_files)
foreach(entry IN LISTS cvx_web_libraries)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 relative)
    list(GET parts 1 alias)
    set(file ${cvx_web_modules}/${relative})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: run tools/install-deps.sh")
    endif()
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    list(APPEND cvx_web_files ${file})
endforeach()

qt_add_resources(cvx_assets cvx_web_libraries
    PREFIX /web
    BIG_RESOURCES
    FILES ${cvx_web_files})
