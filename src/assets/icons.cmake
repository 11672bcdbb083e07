# The two icon tables, generated at build time from the pinned npm packages (package.json and
# package-lock.json at the project's root, installed by tools/install-deps.sh) and embedded as
# :/icons/fontawesome.json and :/icons/materialicons.json.
find_program(CVX_NODE_EXECUTABLE node)
if(NOT CVX_NODE_EXECUTABLE)
    message(FATAL_ERROR "Node.js (node) is needed to build the icon tables: run tools/install-deps.sh")
endif()

set(cvx_icon_script ${PROJECT_SOURCE_DIR}/tools/make-icon-tables.mjs)
set(cvx_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/icons)
set(cvx_icon_tables ${cvx_icon_dir}/fontawesome.json ${cvx_icon_dir}/materialicons.json)

add_custom_command(
    OUTPUT ${cvx_icon_tables}
    COMMAND ${CVX_NODE_EXECUTABLE} ${cvx_icon_script} ${PROJECT_SOURCE_DIR}/node_modules ${cvx_icon_dir}
    DEPENDS ${cvx_icon_script} ${PROJECT_SOURCE_DIR}/package-lock.json
    COMMENT "Building the icon tables from node_modules"
    VERBATIM)

set_source_files_properties(${cvx_icon_dir}/fontawesome.json PROPERTIES QT_RESOURCE_ALIAS fontawesome.json)
set_source_files_properties(${cvx_icon_dir}/materialicons.json PROPERTIES QT_RESOURCE_ALIAS materialicons.json)
qt_add_resources(cvx_assets cvx_icon_tables
    PREFIX /icons
    BIG_RESOURCES
    FILES ${cvx_icon_tables})
