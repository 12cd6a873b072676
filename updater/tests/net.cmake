# The HTTP client against the testbed server and real proxies.
suite_add_gtest(updater_net_tests PREFIX updater_net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NetTransferTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetProxyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetHostTest.cpp
  LIBS updater_test_support)
