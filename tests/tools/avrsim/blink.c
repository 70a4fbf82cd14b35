// PB5 toggles every millisecond from a Timer1 compare interrupt; the core idles in between.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

ISR(TIMER1_COMPA_vect)
{
    PORTB ^= _BV(PB5);
}

int main(void)
{
    DDRB = _BV(PB5);
    OCR1A = 16000 - 1; // 1 ms at 16 MHz, no prescaler
    TCCR1B = _BV(WGM12) | _BV(CS10);
    TIMSK1 = _BV(OCIE1A);
    sei();
    for (;;)
        sleep_mode();
}
