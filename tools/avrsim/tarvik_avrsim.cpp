// tarvik_avrsim: runs ATmega328P firmware (an avr-gcc ELF) on simavr and speaks lines on
// standard input and output. It is a separate program so that libsimavr (GPL) is linked into
// nothing else.
//
//   tarvik_avrsim [--mcu atmega328p] [--freq HZ] [--time SECONDS] [--vcd FILE] [--gdb PORT]
//                 [--speed max|realtime|FACTOR] [--pin NAME=LEVEL@SECONDS]...
//                 [--adc CHANNEL=VOLTS@SECONDS]... [--uart-in TEXT] FIRMWARE.elf
//
// Times on the lines are simulated nanoseconds (cycle * 1e9 / HZ, default 16000000 Hz).
// Seconds are plain decimals ("0.25"); pins are B0..B7, C0..C6, D0..D7; levels 0 or 1;
// ADC channels 0..7, volts 0..5.5 (AVcc and AREF are 5 V).
// --time bounds simulated time; without it the run goes on until "stop", a crash or a sleep that
// can never wake. End of standard input only means no more commands. --speed paces simulated time
// to the wall clock times FACTOR (realtime = 1); max (the default) runs as fast as it can.
// --pin and --adc apply inputs at simulated times; --uart-in sends TEXT to the UART receiver
// (held until the firmware enables it, as are "uart" bytes). --vcd writes every pin change,
// driven or applied, in nanoseconds. --gdb starts simavr's gdb server on the port and holds the
// core at reset until the debugger continues it.
//
// Output lines:
//   ready <mcu> <hz>                 once the firmware is loaded
//   gdb <port>                       the gdb server listens (with --gdb)
//   pin <ns> <PORT><BIT> <0|1>       a level the chip puts on a pin changed (outputs, pull-ups)
//   ddr <ns> <PORT> <hex byte>       a direction register changed (1 bits are outputs)
//   uart <ns> <hex bytes>            bytes the chip sent on USART0; bytes less than 20 ms apart
//                                    share a line, which has the first one's time
//   mem <hexaddr> <hex bytes>        the answer to "read"
//   pc <ns> <hexpc> <hexlast|->      the answer to "pc": the program counter (a byte address) and
//                                    the last instruction run inside the "code" ranges
//   error <text>                     a command was refused (bad line, value or unknown word)
//   end <ns> time|stopped|sleep|crashed
// Commands, one a line of at most 8192 characters:
//   pin <PORT><BIT> <0|1>            drive an input pin
//   adc <CHANNEL> <VOLTS>            set an ADC input voltage
//   uart <hex bytes>                 send bytes to the UART receiver
//   read <hexaddr> <len>             read data memory (registers, IO, SRAM)
//   write <hexaddr> <hex bytes>      write data memory, bypassing IO side effects
//   code [<hexfirst>-<hexend>]...    adds ranges of the firmware's own code in flash bytes (at
//                                    most 65536 in all); "code" alone forgets them all, and the
//                                    run is as fast as ever again
//   pc                               where the chip executes
//   speed max|realtime|FACTOR, pause, resume, stop
// Pause with standard input closed ends the run as "stopped": nothing could resume it.
// Exit codes: 0 after time, stopped or sleep; 4 after a crash; 2 for a wrong command line or an
// unwritable VCD file; 1 when the firmware cannot be loaded or the gdb server cannot start.
#include "avrSimulator.h"
#include "simOptions.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The simulator must never outlive the editor or test that started it.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        return 1;

    SimOptions options;
    std::string error;
    if (!parseSimOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tarvik_avrsim: %s\n", error.c_str());
        std::fprintf(stderr, "usage: tarvik_avrsim [--mcu atmega328p] [--freq HZ] [--time SECONDS] [--vcd FILE] "
                             "[--gdb PORT] [--speed max|realtime|FACTOR] [--pin NAME=LEVEL@SECONDS]... "
                             "[--adc CHANNEL=VOLTS@SECONDS]... [--uart-in TEXT] FIRMWARE.elf\n");
        return 2;
    }
    AvrSimulator simulator(options);
    return simulator.run();
}
