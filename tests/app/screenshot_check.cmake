# Runs the program in screenshot mode on the sandbox, with the swipe script and with the
# hold script: both must write a picture, and the two must differ (the swipe took the other branch).
# Called as: cmake -DRAILHOP=... -DASSETS=... -DDOCS=... -DOUT=... -P screenshot_check.cmake
set(ENV{SDL_VIDEODRIVER} offscreen)
function(shoot script png)
  execute_process(
    COMMAND ${RAILHOP} --scene ${ASSETS}/scenes/sandbox.json --save-dir ${OUT}/save --input ${DOCS}/${script} --window 270x480 --screenshot ${png} --at 4.2
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "screenshot with ${script} failed (${rc}): ${out}")
  endif()
endfunction()
shoot(sandbox-swipe.jsonl ${OUT}/swipe.png)
shoot(sandbox-hold.jsonl ${OUT}/hold.png)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/swipe.png ${OUT}/hold.png RESULT_VARIABLE differ)
if(differ EQUAL 0)
  message(FATAL_ERROR "the swipe changed nothing in the picture")
endif()
