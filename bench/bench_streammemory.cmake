target_link_libraries(${name} PRIVATE ZELLogic sdkstandin)
