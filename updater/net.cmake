# The HTTP client: libcurl, and pugixml (found in base.cmake) for the proxy settings file.
find_package(CURL REQUIRED)
target_link_libraries(updater_core PUBLIC CURL::libcurl pugixml::pugixml)
