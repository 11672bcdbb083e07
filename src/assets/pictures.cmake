qt_add_resources(cvx_assets "pictures"
    PREFIX "/pictures"
    BASE ${CMAKE_CURRENT_LIST_DIR}/pictures
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/pictures/long.png
        ${CMAKE_CURRENT_LIST_DIR}/pictures/vqx_long.png
        ${CMAKE_CURRENT_LIST_DIR}/pictures/v4_bg.png)
