/* Writes PORT_OUT on every tenth tick; the test names the port and the pin. */
void program(void)
{
    static unsigned int last;
    if (last == 0u)
        PORT_MODE = PIN_MASK;
    unsigned int now = SYS_TICK_MS;
    if (now != last && now % 10u == 0u) {
        last = now;
        PORT_OUT = (now / 10u) % 2u ? PIN_MASK : 0u;
    }
}
