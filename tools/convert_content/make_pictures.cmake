# Script mode: renders the module tiles from public-domain clip art and crops the quarter and
# week backdrops from wallpapers, into OUT/tiles and OUT/backdrops. Metadata chunks that carry
# times are left out, so the same inputs give the same bytes.
# -DOUT=<dir> -DRSVG=<rsvg-convert> -DMAGICK=<ImageMagick convert> -DCLIPART=<dir> -DWALLPAPERS=<dir>
# -DTILES=<list> -DPHOTOS=<list>
# TILES: "name|file under CLIPART" entries and PHOTOS: file names under WALLPAPERS, each
# ","-separated (the lists are in CMakeLists.txt, which also credits them).
string(REPLACE "," ";" tiles "${TILES}")
string(REPLACE "," ";" photos "${PHOTOS}")
set(clean -strip -define png:exclude-chunks=date,time)
file(MAKE_DIRECTORY ${OUT}/tiles ${OUT}/backdrops)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
endfunction()

foreach(entry IN LISTS tiles)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 svg)
  set(tmp ${OUT}/tiles/tile-${name}.tmp.png)
  run(${RSVG} -a -w 200 -h 200 -o ${tmp} ${CLIPART}/${svg})
  run(${MAGICK} ${tmp} -background none -gravity center -extent 256x256 ${clean} ${OUT}/tiles/tile-${name}.png)
  file(REMOVE ${tmp})
endforeach()

# Quarters 1-4 are wide crops of the first four photos; weeks 1-13 square crops of all ten,
# taken from the middle, then the left, then the right of a photo as it comes round again.
foreach(q RANGE 1 4)
  math(EXPR i "${q} - 1")
  list(GET photos ${i} photo)
  run(${MAGICK} ${WALLPAPERS}/${photo} -resize 960x480^ -gravity center -extent 960x480 -quality 90 ${clean}
      ${OUT}/backdrops/quarter-${q}.png)
endforeach()
set(gravities center west east)
foreach(w RANGE 1 13)
  math(EXPR i "(${w} - 1) % 10")
  math(EXPR g "(${w} - 1) / 10")
  list(GET photos ${i} photo)
  list(GET gravities ${g} gravity)
  if(w LESS 10)
    set(name week-0${w}.png)
  else()
    set(name week-${w}.png)
  endif()
  run(${MAGICK} ${WALLPAPERS}/${photo} -resize 480x480^ -gravity ${gravity} -extent 480x480 ${clean}
      ${OUT}/backdrops/${name})
endforeach()
