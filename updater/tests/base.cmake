# The updater's base: log, MD5, utilities, configuration, state files, file list, report.
suite_add_gtest(updater_base_tests PREFIX updater_base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Md5DigestTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UtilitiesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COpFileConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COpFileStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COpFileRepairTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COpFileReportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/COpFileReadTest.cpp
  LIBS updater_core)
suite_version_resource(updater_base_tests 3.0.2.65535)
