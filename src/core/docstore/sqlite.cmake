# The loader reads rows, and interrupts a running statement when its window closes, through the
# SQLite C interface on the handle of the connection that Qt opened.
find_package(SQLite3 REQUIRED)
target_link_libraries(cvx_core_logic PRIVATE SQLite::SQLite3)
