# The loader interrupts a running statement through the SQLite C interface when its window closes.
find_package(SQLite3 REQUIRED)
target_link_libraries(cvx_core PRIVATE SQLite::SQLite3)
