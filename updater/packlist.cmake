# The splash picture is loaded into the update window's bitmap.
target_link_libraries(updater_core PUBLIC platform_mfc_static)
