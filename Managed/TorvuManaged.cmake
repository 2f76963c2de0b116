# Building managed assemblies with mcs, and compiling them ahead of time.
#
# torvu_managed_assembly(<target>
#     OUTPUT <path of the .dll or .exe>
#     [EXECUTABLE]
#     [SOURCE_ROOT <dir>]
#     SOURCES <.cs files>...
#     [REFERENCES <assembly paths>...]
#     [DEPENDS <targets or files>...])
#   Compiles the sources into one assembly (with its .mdb debug symbols beside
#   it, for "(at file:line)" in stack traces). With SOURCE_ROOT the debug
#   symbols name the sources relative to its parent folder ("<root>/File.cs"),
#   so stack traces show them as project scripts; otherwise by absolute path.
#   The target property TORVU_ASSEMBLY_PATH holds the output path.
#
# torvu_managed_aot_module(<assembly path> <object path> <symbol variable> [DEPENDS ...])
#   Compiles an assembly into a static, full ahead-of-time module object (with
#   the debug information that gives stack traces their file and line) and
#   stores the name of its module record (mono_aot_module_<Name>_info) in the
#   variable. References are resolved from the assembly's own folder, then
#   from the data folder. With SYMBOL_PREFIX the record is renamed
#   (<prefix>_<Name>_info), so that a test module of an assembly named like
#   one of the game's never resolves to the game's module at link time.
#
# torvu_mono_aot_module(<assembly target>)
#   Ahead-of-time builds only: compiles the assembly and adds its module to
#   the ones RegisterMonoModules registers (linked into Runtime::Mono).

set(TORVU_MANAGED_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "Where the managed build scripts live")

find_program(TORVU_MCS mcs REQUIRED)
find_program(TORVU_MONO mono REQUIRED)

# Where the player reads its data from: serialized files and assemblies.
set(TORVU_DATA_DIR ${CMAKE_BINARY_DIR}/Data CACHE INTERNAL "The player's data folder")

function(torvu_managed_assembly target)
  cmake_parse_arguments(ARG "EXECUTABLE" "OUTPUT;SOURCE_ROOT" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  if(ARG_EXECUTABLE)
    set(kind exe)
  else()
    set(kind library)
  endif()

  set(references)
  foreach(reference IN LISTS ARG_REFERENCES)
    list(APPEND references -r:${reference})
  endforeach()

  set(inputs)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND inputs ${absolute})
  endforeach()
  set(pathmap)
  if(ARG_SOURCE_ROOT)
    get_filename_component(root ${ARG_SOURCE_ROOT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(rootName ${root} NAME)
    set(pathmap -pathmap:${root}=${rootName})
  endif()

  get_filename_component(outdir ${ARG_OUTPUT} DIRECTORY)
  get_filename_component(outname ${ARG_OUTPUT} NAME)
  get_filename_component(outstem ${ARG_OUTPUT} NAME_WE)

  # The compiled modules need the assembly to end in methods nobody calls
  # (see WriteAotPadding.cmake); the padding class must come last.
  set(padding)
  if(TORVU_MONO_AOT)
    string(MAKE_C_IDENTIFIER ${outstem} paddingClass)
    set(padding ${CMAKE_CURRENT_BINARY_DIR}/${target}AotPadding.cs)
    string(REPLACE ";" "|" sourceList "${inputs}")
    add_custom_command(
      OUTPUT ${padding}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${padding} -DCLASS=${paddingClass}Padding -DSOURCES=${sourceList}
              -P ${TORVU_MANAGED_DIR}/WriteAotPadding.cmake
      DEPENDS ${inputs} ${TORVU_MANAGED_DIR}/WriteAotPadding.cmake
      VERBATIM)
  endif()

  add_custom_command(
    OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${TORVU_MCS} -nologo -noconfig -langversion:7.2 -debug -target:${kind} -out:${ARG_OUTPUT}
            ${pathmap} ${references} ${inputs} ${padding}
    DEPENDS ${inputs} ${padding} ${ARG_REFERENCES} ${ARG_DEPENDS}
    COMMENT "Compiling managed assembly ${outname}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
  set_target_properties(${target} PROPERTIES TORVU_ASSEMBLY_PATH ${ARG_OUTPUT})
endfunction()

function(torvu_managed_aot_module assembly object symbolVariable)
  cmake_parse_arguments(ARG "" "SYMBOL_PREFIX" "DEPENDS" ${ARGN})
  get_filename_component(name ${assembly} NAME_WE)
  get_filename_component(folder ${assembly} DIRECTORY)
  get_filename_component(outdir ${object} DIRECTORY)
  string(MAKE_C_IDENTIFIER ${name} identifier)
  set(symbol mono_aot_module_${identifier}_info)
  set(rename)
  if(ARG_SYMBOL_PREFIX)
    set(renamed ${ARG_SYMBOL_PREFIX}_${identifier}_info)
    set(rename COMMAND ${CMAKE_OBJCOPY} --redefine-sym ${symbol}=${renamed} ${object})
    set(symbol ${renamed})
  endif()
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${CMAKE_COMMAND} -E env MONO_PATH=${folder}:${TORVU_DATA_DIR}
            ${TORVU_MONO} --debug --aot=static,full,outfile=${object} ${assembly}
    ${rename}
    DEPENDS ${assembly} ${ARG_DEPENDS}
    COMMENT "Compiling ${name} ahead of time"
    VERBATIM)
  set(${symbolVariable} ${symbol} PARENT_SCOPE)
endfunction()

function(torvu_mono_aot_module assemblyTarget)
  if(NOT TORVU_MONO_AOT)
    return()
  endif()
  get_target_property(assembly ${assemblyTarget} TORVU_ASSEMBLY_PATH)
  get_filename_component(name ${assembly} NAME)
  set(object ${CMAKE_BINARY_DIR}/MonoAot/${name}.o)
  torvu_managed_aot_module(${assembly} ${object} symbol DEPENDS ${assemblyTarget})
  # The compile rule belongs to this directory; the library only links the object.
  add_custom_target(${assemblyTarget}Aot DEPENDS ${object})
  add_dependencies(TorvuMono ${assemblyTarget}Aot)
  target_sources(TorvuMono PRIVATE ${object})
  set_property(TARGET TorvuMono APPEND PROPERTY TORVU_AOT_MODULES "TORVU_AOT_MODULE(${symbol})")
endfunction()
