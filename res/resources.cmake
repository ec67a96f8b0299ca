# Embeds res/Report.bmp (bitmap 2300) into the module as a byte array.
set(VT_REPORT_BMP ${CMAKE_SOURCE_DIR}/res/Report.bmp)
set(VT_REPORT_BMP_CPP ${CMAKE_BINARY_DIR}/generated/ReportBitmap.cpp)
add_custom_command(
  OUTPUT ${VT_REPORT_BMP_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VT_REPORT_BMP} -DOUTPUT=${VT_REPORT_BMP_CPP} -DSYMBOL=g_abReportBitmap
          -P ${CMAKE_SOURCE_DIR}/res/embed.cmake
  DEPENDS ${VT_REPORT_BMP} ${CMAKE_SOURCE_DIR}/res/embed.cmake
  VERBATIM)
target_sources(vtplugin PRIVATE ${VT_REPORT_BMP_CPP})
