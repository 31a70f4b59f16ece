# tessel_module(NAME DIR): one static library from the sources of DIR.
function(tessel_module name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TESSEL_WARNINGS})
endfunction()

# Links every module as one group so that calls between subsystems resolve
# whatever the order.
function(tessel_link_all target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TESSEL_WARNINGS})
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${TESSEL_ALL_MODULES}>" m)
endfunction()
