# Debian's split OpenCV packages ship no CMake package file: find the three modules the mark maker uses.
find_path(TOLVAR_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(tolvar_opencv INTERFACE)
target_include_directories(tolvar_opencv SYSTEM INTERFACE ${TOLVAR_OPENCV_INCLUDE})
foreach(module core imgproc imgcodecs)
  find_library(TOLVAR_OPENCV_${module} opencv_${module} REQUIRED)
  target_link_libraries(tolvar_opencv INTERFACE ${TOLVAR_OPENCV_${module}})
endforeach()
add_library(OpenCV::mark ALIAS tolvar_opencv)
