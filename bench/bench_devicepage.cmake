target_link_libraries(${name} PRIVATE pelmora_app Qt5::Widgets)
