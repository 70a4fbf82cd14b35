/* Copies the navigation buttons PE0..PE3 to PB0..PB3 and prints what PB reads back. */
#define REG(a) (*(volatile unsigned int*)(a))
void program(void)
{
    static int ready;
    static unsigned int last = 0xFFu;
    if (!ready) {
        REG(0x400FE108) |= 1u << 4;      /* port E clock */
        (void)REG(0x400FE108);
        REG(0x4002451C) = 0x0Fu;         /* PE0..PE3 digital inputs */
        GPIOB_MODE = 0x0Fu;
        ready = 1;
    }
    unsigned int buttons = REG(0x400243FC) & 0x0Fu;
    if (buttons != last) {
        last = buttons;
        GPIOB_OUT = buttons;
        printf("%u:%u ", SYS_TICK_MS, GPIOB_IN & 0x0Fu);
    }
}
