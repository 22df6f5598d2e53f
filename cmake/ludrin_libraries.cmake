# The program's libraries, one per folder of src/. Each declares its sources and the libraries
# it uses. A source that includes a header of a library it does not use, directly or through
# the libraries it uses, stops the configuration with the file and line of that include.
#
# Used by the main build and by the fuzz build (which sets LUDRIN_LOGIC_ONLY to leave out
# everything that needs Qt).

set(LUDRIN_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(LUDRIN_SRC ${LUDRIN_SRC} ABSOLUTE)
get_filename_component(LUDRIN_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests ABSOLUTE)

# ludrin_library(<name> SOURCES <files relative to src/> USES <ludrin libraries> LINKS <others>)
function(ludrin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES;LINKS" ${ARGN})
  set(files)
  set(headers)
  foreach(f ${ARG_SOURCES})
    list(APPEND files ${LUDRIN_SRC}/${f})
    if(f MATCHES "\\.h$")
      list(APPEND headers ${f})
    endif()
  endforeach()
  # What this library may include: its own headers and those of every library it uses.
  set(visible ${headers})
  foreach(used ${ARG_USES})
    get_property(used_headers GLOBAL PROPERTY LUDRIN_VISIBLE_${used})
    list(APPEND visible ${used_headers})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY LUDRIN_VISIBLE_${name} ${visible})
  foreach(f ${ARG_SOURCES})
    file(STRINGS ${LUDRIN_SRC}/${f} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^#include \"([a-z_]+/[a-z_0-9]+\\.h)\"")
        set(included ${CMAKE_MATCH_1})
        if(EXISTS ${LUDRIN_SRC}/${included})
          list(FIND visible ${included} at)
          if(at EQUAL -1)
            message(FATAL_ERROR "src/${f}:${number}: includes ${included}, which ${name} does not use")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${files})
  target_include_directories(${name} PUBLIC ${LUDRIN_SRC})
  target_link_libraries(${name} PUBLIC ${ARG_USES} ${ARG_LINKS})
endfunction()

ludrin_library(ludrin_resources SOURCES resources/dialog_tables.cpp resources/dialog_tables.h resources/strings.h)
# The seams between the logic and the machine: plain C++ interfaces and the small parts that
# every layer shares (paths, messages, progress).
ludrin_library(ludrin_platform
  SOURCES platform/drives.h platform/disk_service.h platform/file_dialogs.h platform/files.cpp
          platform/files.h
          platform/message_text.cpp platform/message_text.h platform/paths.cpp platform/paths.h
          platform/progress.cpp platform/progress.h platform/prompt.h platform/long_work.h
          platform/drive_snapshot.cpp platform/drive_snapshot.h platform/services.cpp
          platform/services.h platform/settings_keys.h platform/settings_store.h)
# The safe-write engine, plain C++ without Qt: files on the card and the PC, whole and staged
# writes and their switch, read-back, room, the card's lock and write protection.
ludrin_library(ludrin_cardstore
  SOURCES cardstore/folders.cpp cardstore/folders.h cardstore/file_calls.cpp cardstore/file_calls.h
          cardstore/card_session.cpp cardstore/card_session.h cardstore/card_lock.cpp
          cardstore/card_lock.h cardstore/card_store_begin.cpp cardstore/card_store_begin.h
          cardstore/content_digest.cpp cardstore/content_digest.h cardstore/folder_switch.cpp
          cardstore/folder_switch.h cardstore/read_back.cpp cardstore/read_back.h
          cardstore/replacing_file.cpp cardstore/replacing_file.h cardstore/staged_files.cpp
          cardstore/staged_files.h cardstore/store_event.cpp cardstore/store_event.h
          cardstore/store_room.cpp cardstore/store_room.h cardstore/write_protection.cpp
          cardstore/write_protection.h
  USES ludrin_platform)
# What a store tells, above the engine: its report and result, and the words of the engine's
# events; the beginning every store of the program shares.
ludrin_library(ludrin_stores
  SOURCES stores/begin_store.cpp stores/begin_store.h stores/store_result.cpp
          stores/store_result.h stores/store_texts.cpp stores/store_texts.h
  USES ludrin_cardstore ludrin_platform)
ludrin_library(ludrin_card
  SOURCES card/drive_tracking.cpp card/drive_tracking.h card/letter_table_settings.cpp
          card/letter_table_settings.h card/volume_drives.cpp card/volume_drives.h
          card/volume_letters.cpp card/volume_letters.h card/mount_table_drives.cpp
          card/mount_table_drives.h
  USES ludrin_platform)
ludrin_library(ludrin_device
  SOURCES device/device_block.cpp device/device_block.h device/device_summary.cpp
          device/device_summary.h device/identity_records.cpp device/identity_records.h
          device/parameter_records.cpp device/parameter_records.h device/record_cursor.h
          device/card_poll.cpp device/card_poll.h
  USES ludrin_card ludrin_cardstore ludrin_platform)
ludrin_library(ludrin_net
  SOURCES net/http_get.cpp net/http_get.h net/link_list.cpp net/link_list.h net/tcp_socket.cpp
          net/tcp_socket.h
  USES ludrin_cardstore ludrin_platform)
ludrin_library(ludrin_firmware
  SOURCES firmware/firmware_deployment.cpp firmware/firmware_deployment.h
          firmware/firmware_package.cpp firmware/firmware_package.h
          firmware/update_check.cpp firmware/update_check.h
  USES ludrin_stores ludrin_card ludrin_cardstore ludrin_net ludrin_platform LINKS PkgConfig::MINIZIP)
ludrin_library(ludrin_params
  SOURCES params/factory_defaults.cpp params/factory_defaults.h params/parameter_files.cpp
          params/parameter_files.h params/parameter_set.cpp params/parameter_set.h
  USES ludrin_stores ludrin_card ludrin_cardstore ludrin_device ludrin_net ludrin_platform)
ludrin_library(ludrin_slideshow
  SOURCES slideshow/ordered_import.cpp slideshow/ordered_import.h slideshow/picture_batch.cpp
          slideshow/picture_batch.h slideshow/picture_import.cpp slideshow/picture_import.h slideshow/owned_picture.cpp slideshow/owned_picture.h
          slideshow/picture_worker.cpp slideshow/picture_worker.h
          slideshow/picture_worker_protocol.cpp slideshow/picture_worker_protocol.h
          slideshow/slide_list.cpp slideshow/slide_list.h slideshow/slideshow_files.cpp
          slideshow/slideshow_files.h slideshow/slideshow_save.cpp slideshow/targa_check.cpp slideshow/targa_check.h
  USES ludrin_stores ludrin_card ludrin_cardstore ludrin_platform LINKS ${FREEIMAGE_LIBRARY})
target_include_directories(ludrin_slideshow PUBLIC ${FREEIMAGE_INCLUDE_DIR})
ludrin_library(ludrin_labels
  SOURCES labels/cp1252.cpp labels/cp1252.h labels/labels_actions.cpp labels/labels_actions.h
          labels/labels_file.cpp labels/labels_file.h
  USES ludrin_stores ludrin_card ludrin_cardstore ludrin_platform)

# The check of a card's medium: fill, read back, remove.
ludrin_library(ludrin_check
  SOURCES check/check_blocks.cpp check/check_blocks.h check/card_check.cpp check/card_check.h
          check/check_text.cpp check/check_text.h
  USES ludrin_stores ludrin_cardstore ludrin_platform)

# One set onto many cards at once: the jobs, their lines and the record.
ludrin_library(ludrin_batch
  SOURCES batch/card_set.cpp batch/card_set.h batch/package_snapshot.cpp batch/package_snapshot.h
          batch/card_record.cpp batch/card_record.h batch/card_sink.cpp batch/card_sink.h
          batch/card_job.cpp batch/card_job.h batch/card_batch.cpp batch/card_batch.h
          batch/batch_texts.cpp batch/batch_texts.h batch/record_writer.cpp batch/record_writer.h
          batch/set_room.cpp batch/set_room.h
  USES ludrin_check ludrin_firmware ludrin_params ludrin_slideshow ludrin_labels ludrin_device ludrin_card
       ludrin_cardstore ludrin_platform)
# The run's data, handed to the pages.
ludrin_library(ludrin_workbench SOURCES workbench/workbench.cpp workbench/workbench.h
  USES ludrin_card ludrin_device ludrin_params ludrin_slideshow ludrin_labels ludrin_platform)

# The test doubles of the platform seams: for tests, fuzz targets, benchmarks and tools.
add_library(ludrin_doubles STATIC ${LUDRIN_TESTS_DIR}/support/memory_settings_store.cpp
            ${LUDRIN_TESTS_DIR}/support/memory_settings_store.h ${LUDRIN_TESTS_DIR}/support/fixed_drives.h
            ${LUDRIN_TESTS_DIR}/support/scripted_file_dialogs.h ${LUDRIN_TESTS_DIR}/support/scripted_prompt.h
            ${LUDRIN_TESTS_DIR}/support/scripted_progress.h)
target_include_directories(ludrin_doubles PUBLIC ${LUDRIN_TESTS_DIR})
target_link_libraries(ludrin_doubles PUBLIC ludrin_platform)

if(LUDRIN_LOGIC_ONLY)
  return()
endif()

# The version, written once in the project's CMakeLists.txt.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ludrin_version.h.in ${CMAKE_BINARY_DIR}/generated/ludrin_version.h)

# The machine's parts over Qt Core and D-Bus, without a window: settings, the disk service, where
# the picture worker is. The command line needs no more than these.
ludrin_library(ludrin_platform_qt
  SOURCES platform_qt/qt_settings_store.cpp platform_qt/qt_settings_store.h
          platform_qt/udisks_service.cpp platform_qt/udisks_service.h
          platform_qt/picture_worker_path.cpp platform_qt/picture_worker_path.h
  USES ludrin_platform LINKS Qt6::Core Qt6::DBus)
# The window's parts of the platform seams: message boxes, file dialogs, the progress dialog.
ludrin_library(ludrin_platform_widgets
  SOURCES platform_widgets/qt_file_dialogs.cpp platform_widgets/qt_file_dialogs.h platform_widgets/qt_progress.cpp
          platform_widgets/qt_progress.h platform_widgets/qt_prompt.cpp platform_widgets/qt_prompt.h
  USES ludrin_platform ludrin_resources LINKS Qt6::Widgets)
# The command line's commands: the card work of the pages without a window.
ludrin_library(ludrin_cli
  SOURCES cli/cli_arguments.cpp cli/cli_arguments.h cli/cli_jobs.cpp cli/cli_jobs.h
          cli/cli_main.cpp cli/cli_main.h cli/cli_output.cpp cli/cli_output.h
          cli/cli_every_card.cpp cli/cli_every_card.h cli/cli_check.cpp cli/cli_check.h
  USES ludrin_check ludrin_batch ludrin_firmware ludrin_params ludrin_slideshow ludrin_labels ludrin_device
       ludrin_card ludrin_cardstore ludrin_platform ludrin_platform_qt)
ludrin_library(ludrin_ui
  SOURCES ui/dialog_builder.cpp ui/dialog_builder.h ui/drop_list.h ui/file_drop.cpp
          ui/file_drop.h ui/page.cpp ui/page.h
          ui/page_exchange.cpp ui/page_exchange.h ui/qt_bitmap.cpp ui/qt_bitmap.h
          ui/value_label.cpp ui/value_label.h ui/safe_focus.cpp ui/safe_focus.h
          ui/table_cells.cpp ui/table_cells.h ui/speed_chart.cpp ui/speed_chart.h
          ui/job_runner.cpp ui/job_runner.h resources/resources.qrc
  USES ludrin_platform ludrin_resources LINKS Qt6::Widgets Qt6::Svg ${FREEIMAGE_LIBRARY})
target_include_directories(ludrin_ui PUBLIC ${FREEIMAGE_INCLUDE_DIR})
# The four pages, thin, over the run's data and the logic beneath.
ludrin_library(ludrin_pages
  SOURCES pages/device_page.cpp pages/device_page.h pages/parameter_page.cpp
          pages/parameter_page.h pages/images_page.cpp pages/images_page.h
          pages/labels_page.cpp pages/labels_page.h pages/card_poll_apart.cpp
          pages/card_poll_apart.h pages/cards_page.cpp pages/cards_page.h
  USES ludrin_ui ludrin_workbench ludrin_firmware ludrin_batch)
ludrin_library(ludrin_app
  SOURCES app/command_line.cpp app/command_line.h app/device_picture.cpp app/device_picture.h
          app/main_frame.cpp app/main_frame.h app/program_icon.cpp app/program_icon.h
          app/screen_placement.cpp app/screen_placement.h app/standard_pages.cpp
          app/standard_pages.h app/tab_ctrl.cpp app/tab_ctrl.h app/vel_app.cpp app/vel_app.h
          app/vel_view.cpp app/vel_view.h app/version_text.cpp app/version_text.h
  USES ludrin_pages ludrin_cli ludrin_platform_qt ludrin_platform_widgets)
target_include_directories(ludrin_app PUBLIC ${CMAKE_BINARY_DIR}/generated)

# The command line runs without a window: nothing it links may bring in Qt Widgets.
function(ludrin_links_of target out)
  set(seen ${${out}})
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link ${links})
    if(link AND NOT link IN_LIST seen)
      list(APPEND seen ${link})
      if(TARGET ${link} AND link MATCHES "^ludrin_")
        ludrin_links_of(${link} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
set(cli_links)
ludrin_links_of(ludrin_cli cli_links)
if("Qt6::Widgets" IN_LIST cli_links)
  message(FATAL_ERROR "ludrin_cli links Qt6::Widgets: the command line must need no window")
endif()
