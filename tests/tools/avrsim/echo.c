// PB0 follows the input PD2; each byte received on the UART comes back one higher.
#include <avr/io.h>

int main(void)
{
    DDRB = _BV(PB0);
    UBRR0 = 3; // 250000 baud at 16 MHz
    UCSR0B = _BV(RXEN0) | _BV(TXEN0);
    for (;;) {
        if (PIND & _BV(PD2))
            PORTB |= _BV(PB0);
        else
            PORTB &= ~_BV(PB0);
        if (UCSR0A & _BV(RXC0)) {
            const unsigned char c = UDR0;
            loop_until_bit_is_set(UCSR0A, UDRE0);
            UDR0 = c + 1;
        }
    }
}
