// Sends "hello\n" at 9600 baud, then sleeps with interrupts off: the chip can never wake.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

int main(void)
{
    UBRR0 = 103; // 9600 baud at 16 MHz
    UCSR0B = _BV(TXEN0);
    for (const char* p = "hello\n"; *p; ++p) {
        loop_until_bit_is_set(UCSR0A, UDRE0);
        UDR0 = *p;
    }
    loop_until_bit_is_set(UCSR0A, UDRE0);
    cli();
    sleep_mode();
    for (;;) {
    }
}
