/* Runtime of the ATmega328P firmware: what the platform variables that are no register of the
   chip mean, kept by the chip's own timers and interrupts. Linked into every firmware of the
   platform; the device's C text only declares the variables. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifndef TARVIK_CLOCK_HZ
#define TARVIK_CLOCK_HZ 16000000UL
#endif

/* The types are those the device text declares for the catalogue's types. */
volatile unsigned long SYS_TICK_MS;
volatile unsigned short VCC_MV = 5000;
volatile bool TMR0_OVERFLOW;
volatile unsigned short UART_BAUD = 9600;
volatile bool UART_RX_READY;
volatile unsigned char ADC_CHANNEL;
volatile unsigned short ADC_VALUE;

static unsigned short baudInUse;
static unsigned short baudSeen;

static void setBaud(unsigned short baud)
{
    if (baud == 0)
        return;
    /* Double speed halves the rounding error at the fast rates. */
    const unsigned long divisor = (TARVIK_CLOCK_HZ / 8UL + baud / 2) / baud;
    if (divisor == 0 || divisor > 4096)
        return;
    UCSR0A = (uint8_t)(1 << U2X0);
    UBRR0 = (uint16_t)(divisor - 1);
    baudInUse = baud;
}

/* The program reads a variable of more than one byte with one "lds" per byte, lowest first. An
   interrupt that changes it between two of them would leave the program half the old value and
   half the new one (the tick would jump by 256 ms). Such a read is started again: the interrupt
   returns to its first load, and the loads run once more, all after the change. */
static bool isLoad(uint16_t word, uint16_t* address)
{
    const uint16_t opcode = pgm_read_word((uint16_t)(word * 2));
    if ((opcode & 0xFE0F) != 0x9000)
        return false;
    *address = pgm_read_word((uint16_t)((word + 1) * 2));
    return true;
}

static void restartTornRead(uint8_t* returnAddress, uint16_t variable, uint8_t size)
{
    uint16_t at = (uint16_t)(((uint16_t)returnAddress[0] << 8) | returnAddress[1]);
    uint16_t address;
    if (at < 2 || !isLoad(at - 2, &address))
        return;
    uint16_t byte = address - variable;
    if (byte >= (uint16_t)(size - 1))
        return; /* not inside this variable, or its last byte: the read is whole */
    at -= 2;
    for (; byte > 0; --byte) {
        if (at < 2 || !isLoad(at - 2, &address) || address != variable + byte - 1)
            return;
        at -= 2;
    }
    returnAddress[0] = (uint8_t)(at >> 8);
    returnAddress[1] = (uint8_t)at;
}

/* An interrupt whose C part may move its own return address: the registers a C function may
   change are saved first, and the C part gets where the return address lies on the stack (15
   bytes pushed here, the return address above them, high byte first). */
#define RESTARTING_ISR(vector, service)                                                          \
    void service(uint8_t* returnAddress);                                                        \
    ISR(vector, ISR_NAKED)                                                                       \
    {                                                                                            \
        __asm__ __volatile__("push r0\n\tin r0, __SREG__\n\tpush r0\n\tpush r1\n\tclr r1\n\t"    \
                             "push r18\n\tpush r19\n\tpush r20\n\tpush r21\n\tpush r22\n\t"      \
                             "push r23\n\tpush r24\n\tpush r25\n\tpush r26\n\tpush r27\n\t"      \
                             "push r30\n\tpush r31\n\t"                                          \
                             "in r24, __SP_L__\n\tin r25, __SP_H__\n\tadiw r24, 16\n\t"          \
                             "call " #service "\n\t"                                             \
                             "pop r31\n\tpop r30\n\tpop r27\n\tpop r26\n\tpop r25\n\tpop r24\n\t" \
                             "pop r23\n\tpop r22\n\tpop r21\n\tpop r20\n\tpop r19\n\tpop r18\n\t" \
                             "pop r1\n\tpop r0\n\tout __SREG__, r0\n\tpop r0\n\treti\n\t");       \
    }

void tarvikTick(uint8_t* returnAddress)
{
    ++SYS_TICK_MS;
    restartTornRead(returnAddress, (uint16_t)(uintptr_t)&SYS_TICK_MS, sizeof SYS_TICK_MS);
    /* The program writes the rate a byte at a time: it is taken once two ticks agree. */
    const unsigned short baud = UART_BAUD;
    if (baud != baudInUse && baud == baudSeen)
        setBaud(baud);
    baudSeen = baud;
    /* The byte was taken and the flag cleared: the next one may raise it again. */
    if (!UART_RX_READY)
        UCSR0B |= (uint8_t)(1 << RXCIE0);
}
RESTARTING_ISR(TIMER1_COMPA_vect, tarvikTick)

void tarvikConversion(uint8_t* returnAddress)
{
    ADC_VALUE = ADC;
    restartTornRead(returnAddress, (uint16_t)(uintptr_t)&ADC_VALUE, sizeof ADC_VALUE);
    ADMUX = (uint8_t)((1 << REFS0) | (ADC_CHANNEL & 0x07));
}
RESTARTING_ISR(ADC_vect, tarvikConversion)

ISR(TIMER0_OVF_vect)
{
    TMR0_OVERFLOW = true;
}

/* The byte stays in UART_DATA for the program; the interrupt only raises the flag, and waits
   until the program has cleared it. */
ISR(USART_RX_vect)
{
    UCSR0B &= (uint8_t)~(1 << RXCIE0);
    UART_RX_READY = true;
}

static int sendByte(char c, FILE* stream)
{
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
    return 0;
}

static FILE uartStream = FDEV_SETUP_STREAM(sendByte, NULL, _FDEV_SETUP_WRITE);

void tarvik_runtime_init(void)
{
    /* 1 ms tick: timer 1 in CTC mode, clock / 64. Timer 0 stays the program's. */
    TCCR1A = 0;
    TCCR1B = (uint8_t)(1 << WGM12); /* the mode before the compare value, the clock last */
    OCR1A = (uint16_t)(TARVIK_CLOCK_HZ / 64UL / 1000UL - 1);
    TCCR1B = (uint8_t)((1 << WGM12) | (1 << CS11) | (1 << CS10));
    TIMSK1 = (uint8_t)(1 << OCIE1A);
    TIMSK0 = (uint8_t)(1 << TOIE0);

    setBaud(UART_BAUD);
    baudSeen = UART_BAUD;
    UCSR0C = (uint8_t)((1 << UCSZ01) | (1 << UCSZ00));
    UCSR0B = (uint8_t)((1 << RXEN0) | (1 << TXEN0) | (1 << RXCIE0));
    stdout = &uartStream;
    stderr = &uartStream;

    /* The ADC converts for ever against AVcc, clock / 128: about 9,600 conversions a second. */
    ADMUX = (uint8_t)(1 << REFS0);
    ADCSRB = 0;
    ADCSRA = (uint8_t)((1 << ADEN) | (1 << ADSC) | (1 << ADATE) | (1 << ADIE) | 0x07);
    sei();
}
