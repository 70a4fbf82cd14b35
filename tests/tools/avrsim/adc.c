// Prints the ADC0 reading (AVcc reference) as a decimal line whenever it changes.
#include <avr/io.h>

static void send(char c)
{
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = c;
}

int main(void)
{
    UBRR0 = 3; // 250000 baud at 16 MHz
    UCSR0B = _BV(TXEN0);
    ADMUX = _BV(REFS0);
    ADCSRA = _BV(ADEN) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
    int last = -1;
    for (;;) {
        ADCSRA |= _BV(ADSC);
        loop_until_bit_is_clear(ADCSRA, ADSC);
        const int value = ADC;
        if (value != last) {
            char digits[6];
            int n = 0;
            int v = value;
            do {
                digits[n++] = '0' + v % 10;
                v /= 10;
            } while (v);
            while (n)
                send(digits[--n]);
            send('\n');
            last = value;
        }
    }
}
