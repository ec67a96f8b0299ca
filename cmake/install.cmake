# What `cmake --install` puts into a prefix, and the Debian package built
# from it with `cpack -G DEB`:
#   lib/libvtplatform.so.1              the platform library (and its .so link)
#   lib/VantorTradeView/VantorTradeView.so
#                                       the module (run path $ORIGIN/..)
#   include/VantorTradeView/            the host interfaces, the task record and
#                                       the platform headers (one folder)
#   lib/cmake/VantorTradeView/          find_package(VantorTradeView): imported
#                                       targets VantorTradeView::vtplatform and
#                                       VantorTradeView::VantorTradeView
#   lib/pkgconfig/vantortradeview.pc    the same for pkg-config, with the
#                                       module's path in its variable "module"
# Libraries go to lib/ under any prefix (GNUInstallDirs gives lib/<multiarch>
# only for /usr, which the package does not use: its files land in /usr/lib).
include(CMakePackageConfigHelpers)

set(VT_INSTALL_LIBDIR lib)
set(VT_INSTALL_MODULEDIR ${VT_INSTALL_LIBDIR}/VantorTradeView)
set(VT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/VantorTradeView)
set(VT_INSTALL_CMAKEDIR ${VT_INSTALL_LIBDIR}/cmake/VantorTradeView)

install(TARGETS vtplatform EXPORT VantorTradeViewTargets
  LIBRARY DESTINATION ${VT_INSTALL_LIBDIR})
if(TARGET VantorTradeView)
  install(TARGETS VantorTradeView EXPORT VantorTradeViewTargets
    LIBRARY DESTINATION ${VT_INSTALL_MODULEDIR})
endif()

# Public headers: the headers in the four areas' folders (each area's internal
# headers are in its internal/ folder; platform/blockcache and platform/utf8
# are no API).
file(GLOB VT_PLATFORM_HEADERS ${CMAKE_SOURCE_DIR}/platform/win/*.h ${CMAKE_SOURCE_DIR}/platform/afx/*.h
  ${CMAKE_SOURCE_DIR}/platform/msxml/*.h ${CMAKE_SOURCE_DIR}/platform/xtp/*.h)
install(FILES ${VT_PLATFORM_HEADERS}
  ${CMAKE_SOURCE_DIR}/tasks/TradeViewInterface.h ${CMAKE_SOURCE_DIR}/tasks/TaskRecord.h
  DESTINATION ${VT_INSTALL_INCLUDEDIR})

install(EXPORT VantorTradeViewTargets NAMESPACE VantorTradeView:: DESTINATION ${VT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VantorTradeViewConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/VantorTradeViewConfig.cmake
  INSTALL_DESTINATION ${VT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/VantorTradeViewConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/VantorTradeViewConfig.cmake
  ${CMAKE_BINARY_DIR}/cmake/VantorTradeViewConfigVersion.cmake
  DESTINATION ${VT_INSTALL_CMAKEDIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/vantortradeview.pc.in ${CMAKE_BINARY_DIR}/cmake/vantortradeview.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/vantortradeview.pc DESTINATION ${VT_INSTALL_LIBDIR}/pkgconfig)

# The Debian package: runtime dependencies from the libraries' own shlibs
# (dpkg-shlibdeps), and the Ming font the views draw with.
set(CPACK_PACKAGE_NAME vantortradeview)
set(CPACK_PACKAGE_VENDOR "VantorTradeView")
set(CPACK_PACKAGE_CONTACT "VantorTradeView developers <vantortradeview@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trade view plug-in module for a trading terminal, with its platform library")
set(CPACK_PACKAGE_DESCRIPTION "The VantorTradeView module (current tasks and history views), the platform library it runs on, and the headers, CMake package and pkg-config file to build a host that loads it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/platform)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming")
include(CPack)
