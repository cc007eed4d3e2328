# Script mode: renders the module tiles from public-domain clip art and crops the quarter and
# week backdrops from wallpapers, into OUT/tiles and OUT/backdrops. Metadata chunks that carry
# times are left out, so the same inputs give the same bytes.
# -DOUT=<dir> -DRSVG=<rsvg-convert> -DMAGICK=<ImageMagick convert> -DCLIPART=<dir> -DWALLPAPERS=<dir>
set(tiles
  "bible|education/books/open_bible_01_01.svg"
  "hymn|recreation/music/double_note_jean-victor__01.svg"
  "lesson|education/books/stack_of_books_01.svg"
  "doctrine|education/books/closed_bible_01_01.svg"
  "beliefs|buildings/church_building_01_01.svg"
  "devotional|unsorted/van_gogh_s_sun_flower_en_01.svg"
  "sabbath|recreation/cartoon_tree_01.svg"
  "plan|education/pen_01.svg")
# CC BY 4.0 and CC0 pictures only (see content-sources.txt for the credits).
set(photos
  aitzgorri_by_Aitzol_Berasategi.jpg friends_by_Aitzol_Berasategi.jpg life_by_Aitzol_Berasategi.jpg
  picosdeeuropa_by_Aitzol_Berasategi.jpg Picture_0B_by_freespace.jpg Picture_1A_by_freespace.jpg
  seeding_by_Clements_Engelhardt.jpg sunset_by_Aitzol_Berasategi.jpg umang_by_Abhishek_Mudgal.jpg
  Wine_by_Jakkub_Mede.jpg)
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
