# Runs kt7-pack with good and bad command lines and checks exit codes,
# messages and the size of the file written.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPEAT "M" 4096 main_bytes)
string(REPEAT "V" 1000 voice_bytes)
file(WRITE ${WORK}/main.bin "${main_bytes}")
file(WRITE ${WORK}/voice.bin "${voice_bytes}")

function(expect what code pattern)
  # A run that blocks (on a FIFO, say) is stopped and fails, instead of
  # hanging the suite.
  execute_process(COMMAND ${PACK} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 30)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "${what}: exit code ${result}, expected ${code}\n${out}${err}")
  endif()
  if(pattern AND NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: output does not match '${pattern}':\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# A usage error: exit code 2 and one line naming the problem, not the help.
function(expect_usage_error what message)
  expect("${what}" 2 "" ${ARGN})
  if(NOT "${out}${err}" MATCHES "^kt7-pack：${message}[^\n]*；参见 kt7-pack --help\n$")
    message(FATAL_ERROR "${what}: not one line naming '${message}':\n${out}${err}")
  endif()
endfunction()

# An area the update would refuse where it is: exit code 1 and kt7-pack's
# own line naming the areas and addresses.
function(expect_placement_refused what message)
  expect("${what}" 1 "" ${ARGN})
  if(NOT "${out}${err}" STREQUAL "kt7-pack：${message}；未写入任何文件\n")
    message(FATAL_ERROR "${what}: expected\nkt7-pack：${message}；未写入任何文件\ngot\n${out}${err}")
  endif()
endfunction()

expect("help" 0 "--map-scramble N" --help)
expect("good package" 0 "" --out ${WORK}/KT7_Down.dat --main ${WORK}/main.bin@0x40010000
       --voice ${WORK}/voice.bin@0x40020000 --main-version M1 --voice-version V1 --time 2026-12-10 --seed 5)
file(SIZE ${WORK}/KT7_Down.dat size)
# key block + header + main (4096) + voice padded to 1024
if(NOT size EQUAL 6272)
  message(FATAL_ERROR "package size ${size}, expected 6272")
endif()
# What it wrote, on standard output: path, size, fingerprint, the areas.
file(SHA256 ${WORK}/KT7_Down.dat digest)
set(report "已写入 ${WORK}/KT7_Down.dat，6272 字节\nSHA-256：${digest}\n"
           "区域   地址          字节  扇区     页          版本\n"
           "main   0x40010000    4096  16       256-271     M1\n"
           "voice  0x40020000    1000  32       512-515     V1\n")
string(CONCAT report ${report})
if(NOT out STREQUAL report OR NOT err STREQUAL "")
  message(FATAL_ERROR "the report of a good package:\n${out}${err}\nexpected:\n${report}")
endif()
file(READ ${WORK}/KT7_Down.dat first HEX)
expect("same seed, same file" 0 "" --out ${WORK}/again.dat --main ${WORK}/main.bin@0x40010000
       --voice ${WORK}/voice.bin@0x40020000 --main-version M1 --voice-version V1 --time 2026-12-10 --seed 5)
file(READ ${WORK}/again.dat second HEX)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the same seed gave two different files")
endif()

expect_usage_error("no --out" "必须给出 --out FILE" --main ${WORK}/main.bin@0x40010000)
expect_usage_error("no area" "没有给出任何区域：至少要给出主程序，--main FILE@ADDR"
                   --out ${WORK}/x.dat --main-version M1)
expect_usage_error("unknown option" "未知的选项 '--mian'" --out ${WORK}/x.dat --mian ${WORK}/main.bin@0x40010000)
expect_usage_error("stray argument" "多余的参数 'main.bin'" --out ${WORK}/x.dat main.bin)
expect_usage_error("missing value" "--seed 需要一个值" --out ${WORK}/x.dat --seed)
expect_usage_error("address missing" "--main 的值应为 FILE@ADDR" --out ${WORK}/x.dat --main ${WORK}/main.bin)
expect_usage_error("bad address" "--main：闪存地址 '0x4001zz00' 有误" --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x4001zz00)
expect_usage_error("address over 32 bits" "--main：闪存地址 " --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x140010000)
expect_usage_error("unreadable area file" "--main：无法读取 '[^\n]*none.bin'：No such file or directory" --out ${WORK}/x.dat
                   --main ${WORK}/none.bin@0x40010000)
execute_process(COMMAND mkfifo ${WORK}/fifo.bin RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make a FIFO for the test")
endif()
expect_usage_error("area file is a FIFO" "--main：无法读取 '[^\n]*fifo.bin'：不是普通文件" --out ${WORK}/x.dat
                   --main ${WORK}/fifo.bin@0x40010000)
expect_usage_error("area file is a folder" "--voice：无法读取 '[^\n]*'：" --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x40010000 --voice ${WORK}@0x40020000)
expect_usage_error("long version" "--main-version：'12345' 超过 4 个字节" --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x40010000 --main-version 12345)
expect_usage_error("version without area" "给出了 --map-version，却没有给出它的区域" --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x40010000 --map-version D1)
expect_usage_error("long time" "--time：'2026-12-10T08' 超过 10 个字节" --out ${WORK}/x.dat
                   --main ${WORK}/main.bin@0x40010000 --time 2026-12-10T08)
expect_usage_error("bad number" "--map-scramble：数字 '-1' 有误" --out ${WORK}/x.dat --map-scramble -1)
expect("unwritable output" 1 "^kt7-pack：无法创建 [^\n]*x.dat：No such file or directory\n$" --out ${WORK}/no/such/dir/x.dat --main ${WORK}/main.bin@0x40010000)
if(EXISTS ${WORK}/x.dat)
  message(FATAL_ERROR "a refused command line wrote a file")
endif()

# A package already there is replaced only with --force.
file(WRITE ${WORK}/kept.dat "an earlier package")
expect("existing --out" 1 "^kt7-pack：[^\n]*kept.dat 已存在；未写入任何文件（--force 可替换它）\n$"
       --out ${WORK}/kept.dat --main ${WORK}/main.bin@0x40010000 --seed 5)
file(READ ${WORK}/kept.dat kept)
if(NOT kept STREQUAL "an earlier package")
  message(FATAL_ERROR "an existing --out file was replaced without --force")
endif()
expect("existing --out with --force" 0 "已写入 " --force --out ${WORK}/kept.dat --main ${WORK}/main.bin@0x40010000)
file(SIZE ${WORK}/kept.dat size)
if(size EQUAL 18)
  message(FATAL_ERROR "--force did not replace the file")
endif()

# Areas where the update would refuse them, in kt7-pack's own words; no file,
# not even over an existing one.
file(WRITE ${WORK}/kept.dat "an earlier package")
expect_placement_refused("voice in main's bytes"
  "--main (0x40010000-0x40010FFF) 与 --voice (0x40010800-0x40010BE7) 重叠"
  --out ${WORK}/kept.dat --main ${WORK}/main.bin@0x40010000 --voice ${WORK}/voice.bin@0x40010800 --seed 5)
file(READ ${WORK}/kept.dat kept)
if(NOT kept STREQUAL "an earlier package")
  message(FATAL_ERROR "a refused package replaced the existing file")
endif()
expect_placement_refused("voice in main's last sector"
  "--main (0x40010000-0x400103E7) 与 --voice (0x40010400-0x400107E7) 共用 0x40010000 处的闪存扇区，而升级会擦除整个扇区"
  --out ${WORK}/refused.dat --main ${WORK}/voice.bin@0x40010000 --voice ${WORK}/voice.bin@0x40010400)
expect_placement_refused("map in voice's last sector, main apart"
  "--voice (0x40020000-0x400203E7) 与 --map (0x40020F00-0x400213E7) 共用 0x40020000 处的闪存扇区，而升级会擦除整个扇区"
  --out ${WORK}/refused.dat --main ${WORK}/main.bin@0x40010000 --voice ${WORK}/voice.bin@0x40020000
  --map ${WORK}/voice.bin@0x40020F00)
expect_placement_refused("voice before main"
  "--voice 位于 0x40010000，不在 --main（0x40020000）之后：区域的顺序为 --main、--voice、--map"
  --out ${WORK}/refused.dat --main ${WORK}/main.bin@0x40020000 --voice ${WORK}/voice.bin@0x40010000)
expect_placement_refused("main below the area window"
  "--main 位于 0x4000F000，低于 0x40010000：其下的闪存存放引导程序和控制块"
  --out ${WORK}/refused.dat --main ${WORK}/main.bin@0x4000F000)
expect_placement_refused("voice inside a page"
  "--voice 位于 0x40020010，不在 256 字节的页边界上：设备会从 0x40020000 开始写入"
  --out ${WORK}/refused.dat --main ${WORK}/main.bin@0x40010000 --voice ${WORK}/voice.bin@0x40020010)
expect_placement_refused("map past the flash"
  "--map (0x407FFD00-0x408001E7) 超出了闪存的末尾 0x40800000（地图数据前还有一个 256 字节的块）"
  --out ${WORK}/refused.dat --main ${WORK}/main.bin@0x40010000 --map ${WORK}/voice.bin@0x407FFD00)
# What only the updater's own checks see: its message, named as such.
expect("no main program" 1 "升级程序会拒绝这个升级文件.*必须升级主程序！\n$" --out ${WORK}/refused.dat
       --voice ${WORK}/voice.bin@0x40020000)
if(EXISTS ${WORK}/refused.dat)
  message(FATAL_ERROR "a package the updater would refuse was written")
endif()
