# Lays the default simulator folder of a program folder: "ngspice/bin" beside the
# executable, where the simulation looks for its "ngspice" when the user has set no
# simulator folder. It links to the system's ngspice, so that a new user's first
# simulation runs as installed. The simulation also gives ngspice the folders "lib" and
# "share/ngspice/scripts" beside "bin" (its start-up script spinit lies in the latter),
# so "share/ngspice" links to the system's, and "lib/ngspice" to the folder of the
# system's code models. The link is made below "lib", never of "lib" itself: a link to
# the whole of /usr/lib would make the program folder hold the system's libraries for
# every walk through it (a copy, a package, a search).
#
# Run with cmake -P, by the build (for the program folder of the build) and by the
# install step (for the installed one):
#   FOLDER   the folder to lay, <program folder>/ngspice
#   NGSPICE  the ngspice program to link to; when empty, the one found on PATH
#
# When there is no ngspice, nothing is laid: the simulation then looks on PATH itself
# and tells the user when it finds none.
if(NOT FOLDER)
  message(FATAL_ERROR "KelvoSimulatorFolder.cmake: FOLDER is not set")
endif()
if(NOT NGSPICE)
  find_program(kelvo_found_ngspice ngspice NO_CACHE)
  if(kelvo_found_ngspice)
    set(NGSPICE "${kelvo_found_ngspice}")
  endif()
endif()
if(NOT NGSPICE)
  message(STATUS "No ngspice found: the simulator folder ${FOLDER}/bin is not laid")
  return()
endif()
# The link names the program as the system installed it (/usr/bin/ngspice), its
# installation's folders as the parent folder of its own folder has them.
get_filename_component(ngspice_bin "${NGSPICE}" DIRECTORY)
get_filename_component(ngspice_prefix "${ngspice_bin}" DIRECTORY)

# Makes a symbolic link at link to target, unless it is one already.
function(kelvo_simulator_link target link)
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE "${link}")
  elseif(EXISTS "${link}")
    message(FATAL_ERROR "${link} is in the way of the simulator link to ${target}")
  endif()
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
endfunction()

kelvo_simulator_link("${NGSPICE}" "${FOLDER}/bin/ngspice")
# Builds before laid "lib" as a link to the system's whole library folder.
if(IS_SYMLINK "${FOLDER}/lib")
  file(REMOVE "${FOLDER}/lib")
endif()
file(GLOB ngspice_code_models LIST_DIRECTORIES true "${ngspice_prefix}/lib/ngspice" "${ngspice_prefix}/lib/*/ngspice")
foreach(candidate ${ngspice_code_models})
  if(IS_DIRECTORY "${candidate}")
    kelvo_simulator_link("${candidate}" "${FOLDER}/lib/ngspice")
    break()
  endif()
endforeach()
if(IS_DIRECTORY "${ngspice_prefix}/share/ngspice")
  kelvo_simulator_link("${ngspice_prefix}/share/ngspice" "${FOLDER}/share/ngspice")
endif()
