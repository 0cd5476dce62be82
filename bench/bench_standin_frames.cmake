target_link_libraries(${name} PRIVATE kscloudplay sdkstandin)
