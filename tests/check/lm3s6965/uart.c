/* printf, bytes put into UART1_DATA, then a new baud rate and the divisor it gave. */
void program(void)
{
    static int step;
    if (step == 0) {
        printf("привет %d %.2f\n", 42, 1.25f);
        for (const char* p = "прямо\n"; *p; ++p) {
            while (UART1_STATUS & (1u << 5)) {
            }
            UART1_DATA = (unsigned char)*p;
        }
        UART1_BAUD = 9600;
        step = 1;
    } else if (step == 1 && SYS_TICK_MS > 20) {
        printf("делитель %u/%u\n", *(volatile unsigned int*)0x4000C024, *(volatile unsigned int*)0x4000C028);
        step = 2;
    }
}
