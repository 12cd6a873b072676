# The HTTP client: libcurl, and pugixml for the proxy settings file.
find_package(CURL REQUIRED)
if(NOT TARGET pugixml::pugixml)
  find_package(pugixml CONFIG REQUIRED)
endif()
target_link_libraries(updater_core PUBLIC CURL::libcurl pugixml::pugixml)
