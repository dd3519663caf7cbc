# Turns the screenshot of the driver's test dialog into a PNG beside it and checks that it
# shows something: many colours, not a blank screen.
#   cmake -DBMP=<file.bmp> -DPNG=<file.png> -P zan_win_screenshot_png.cmake
execute_process(
  COMMAND /usr/bin/python3 -c "
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
image.save(sys.argv[2])
colours = image.getcolors(1 << 24)
print(image.size, len(colours), 'colours')
sys.exit(0 if image.size[0] > 100 and image.size[1] > 100 and len(colours) >= 8 else 1)
" ${BMP} ${PNG}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "screenshot ${BMP} is missing or blank")
endif()
