# Remote switches: RapidJSON walks the settings files in document order, jsoncpp holds
# the switch values; pugixml reads the remote control file's version.
# (jsoncpp and pugixml are found in base.cmake.)
find_package(RapidJSON CONFIG REQUIRED)
target_include_directories(updater_core PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries(updater_core PUBLIC JsonCpp::JsonCpp pugixml::pugixml)
