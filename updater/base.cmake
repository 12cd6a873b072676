# The updater's base: log, digests, utilities, configuration, state files, report.
find_package(jsoncpp CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
target_link_libraries(updater_core PUBLIC JsonCpp::JsonCpp pugixml::pugixml)
