# find_package(postfix-to-prefix CONFIG) gives the target postfix-to-prefix::conversion.
include(${CMAKE_CURRENT_LIST_DIR}/postfix-to-prefix-targets.cmake)
