/* Runtime of the LM3S6965 (Cortex-M3): the clock, the 1 ms tick, UART0 as stdout, the timer and the
   ports the platform's variables name, and the internal temperature sensor. Registers by address,
   as the datasheet gives them. */
#include <stdint.h>
#include <stdio.h>

#ifndef TARVIK_CLOCK_HZ
#define TARVIK_CLOCK_HZ 50000000u
#endif

/* The PLL gives 200 MHz; the system divider takes it to the core clock, 50 MHz at most. */
#define TARVIK_PLL_HZ 200000000u
#if TARVIK_PLL_HZ % TARVIK_CLOCK_HZ != 0 || TARVIK_PLL_HZ / TARVIK_CLOCK_HZ < 4 || TARVIK_PLL_HZ / TARVIK_CLOCK_HZ > 16
#error "LM3S6965: частота ядра должна быть 200 МГц, делёнными на 4..16 (50 МГц, 40 МГц, ...)"
#endif

#define REG(address) (*(volatile uint32_t*)(address))

#define SYSCTL_RIS REG(0x400FE050)
#define SYSCTL_RCC REG(0x400FE060)
#define SYSCTL_RCGC0 REG(0x400FE100)
#define SYSCTL_RCGC1 REG(0x400FE104)
#define SYSCTL_RCGC2 REG(0x400FE108)

#define STCTRL REG(0xE000E010)
#define STRELOAD REG(0xE000E014)
#define STCURRENT REG(0xE000E018)

#define GPIO_DIR(port) REG((port) + 0x400)
#define GPIO_AFSEL(port) REG((port) + 0x420)
#define GPIO_DEN(port) REG((port) + 0x51C)
#define GPIOA 0x40004000u
#define GPIOB 0x40005000u

#define UART0_DR REG(0x4000C000)
#define UART0_FR REG(0x4000C018)
#define UART0_IBRD REG(0x4000C024)
#define UART0_FBRD REG(0x4000C028)
#define UART0_LCRH REG(0x4000C02C)
#define UART0_CTL REG(0x4000C030)
#define UART_FR_BUSY (1u << 3)
#define UART_FR_TXFF (1u << 5)

#define TIMER0_CFG REG(0x40030000)
#define TIMER0_TAMR REG(0x40030004)
#define TIMER0_CTL REG(0x4003000C)

#define ADC_ACTSS REG(0x40038000)
#define ADC_EMUX REG(0x40038014)
#define ADC_PSSI REG(0x40038028)
#define ADC_SSCTL0 REG(0x40038044)
#define ADC_SSFIFO0 REG(0x40038048)
#define ADC_SSFSTAT0 REG(0x4003804C)

/* The platform's variables that are not registers. Each is one aligned 32-bit word, so the
   program's single load of it never sees half of an update made by the tick. */
volatile unsigned int CORE_CLOCK_HZ;
volatile unsigned int SYS_TICK_MS;
volatile unsigned int UART1_BAUD = 115200u;
volatile float CPU_TEMP_C = 25.0f;

static unsigned int uart_baud_applied;

static void clock_init(void)
{
    /* Datasheet order: run from the crystal (8 MHz on the board) while the PLL starts, then
       switch to the PLL output through the divider once it is locked. */
    uint32_t rcc = SYSCTL_RCC;
    rcc |= 1u << 11;          /* BYPASS */
    rcc &= ~(1u << 22);       /* USESYSDIV */
    SYSCTL_RCC = rcc;
    rcc &= ~((0xFu << 6) | (3u << 4) | (1u << 13) | (1u << 12) | 1u); /* XTAL, OSCSRC, PWRDN, OEN, MOSCDIS */
    rcc |= 0xEu << 6;         /* 8 MHz crystal, main oscillator */
    rcc &= ~(0xFu << 23);
    rcc |= ((TARVIK_PLL_HZ / TARVIK_CLOCK_HZ - 1u) << 23) | (1u << 22);
    SYSCTL_RCC = rcc;
    for (uint32_t wait = 0; wait < 100000u && !(SYSCTL_RIS & (1u << 6)); ++wait) { /* PLLLRIS */
    }
    if (SYSCTL_RIS & (1u << 6))
        SYSCTL_RCC = rcc & ~(1u << 11);
    rcc = SYSCTL_RCC;
    uint32_t divider = ((rcc >> 23) & 0xFu) + 1u;
    /* Without the PLL the crystal runs the divider: say the clock the chip really has. */
    CORE_CLOCK_HZ = (rcc & (1u << 11)) ? 8000000u / divider : TARVIK_PLL_HZ / divider;
}

static void uart_apply(unsigned int baud)
{
    /* The divisor in 1/64ths: core clock / (16 * baud), rounded; below 1 the UART cannot go. */
    if (baud == 0u || baud > CORE_CLOCK_HZ / 16u)
        return;
    uint32_t divisor = (CORE_CLOCK_HZ * 4u + baud / 2u) / baud;
    UART0_CTL = 0;
    UART0_IBRD = divisor >> 6;
    UART0_FBRD = divisor & 63u;
    UART0_LCRH = (3u << 5) | (1u << 4); /* 8 bits, FIFOs; this write latches the divisor */
    UART0_CTL = (1u << 9) | (1u << 8) | 1u; /* RXE, TXE, UARTEN */
    uart_baud_applied = baud;
}

static void adc_sample(void)
{
    /* The last conversion of the sensor, then the next one started. */
    if (!(ADC_SSFSTAT0 & (1u << 8))) {
        uint32_t code = ADC_SSFIFO0 & 0x3FFu;
        CPU_TEMP_C = 147.5f - (225.0f * (float)code) / 1023.0f;
    }
    ADC_PSSI = 1u;
}

void tarvik_systick_handler(void)
{
    unsigned int now = SYS_TICK_MS + 1u;
    SYS_TICK_MS = now;
    /* A new baud rate waits until the UART has sent what it holds. */
    unsigned int baud = UART1_BAUD;
    if (baud != uart_baud_applied && !(UART0_FR & UART_FR_BUSY))
        uart_apply(baud);
    if (now % 100u == 0u)
        adc_sample();
}

void tarvik_runtime_init(void)
{
    clock_init();
    SYSCTL_RCGC0 |= 1u << 16;                  /* ADC */
    SYSCTL_RCGC1 |= (1u << 16) | 1u;           /* timer 0, UART0 */
    SYSCTL_RCGC2 |= (1u << 1) | 1u;            /* ports A, B */
    (void)SYSCTL_RCGC2;                        /* a few cycles before the ports answer */
    (void)SYSCTL_RCGC2;

    GPIO_DEN(GPIOA) = 0xFFu;
    GPIO_DEN(GPIOB) = 0xFFu;
    GPIO_AFSEL(GPIOA) |= 3u;                   /* PA0, PA1: UART0 */
    uart_apply(UART1_BAUD);

    TIMER0_CTL = 0;
    TIMER0_CFG = 0;                            /* one 32-bit timer */
    TIMER0_TAMR = 2u;                          /* periodic, counting down */

    ADC_ACTSS &= ~1u;
    ADC_EMUX &= ~0xFu;                         /* sequencer 0 started by the processor */
    ADC_SSCTL0 = (1u << 3) | (1u << 2) | (1u << 1); /* TS0, IE0, END0: one sample of the sensor */
    ADC_ACTSS |= 1u;
    ADC_PSSI = 1u;
    /* The first reading before the program starts: a conversion takes microseconds on the chip.
       QEMU's ADC never converts on request, and there the starting value stays. */
    for (uint32_t wait = 0; wait < 10000u && (ADC_SSFSTAT0 & (1u << 8)); ++wait) {
    }
    adc_sample();

    setvbuf(stdout, NULL, _IONBF, 0);          /* printf's text leaves at once */

    STRELOAD = CORE_CLOCK_HZ / 1000u - 1u;
    STCURRENT = 0;
    STCTRL = (1u << 2) | (1u << 1) | 1u;       /* core clock, interrupt, enable */
}

/* newlib's output: standard output and errors go to UART0. */
int _write(int file, const char* data, int length)
{
    (void)file;
    for (int i = 0; i < length; ++i) {
        while (UART0_FR & UART_FR_TXFF) {
        }
        UART0_DR = (unsigned char)data[i];
    }
    return length;
}
