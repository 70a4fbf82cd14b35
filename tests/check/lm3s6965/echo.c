/* Sends back each received byte, capitalised. */
void program(void)
{
    if (!(UART1_STATUS & (1u << 4))) {
        unsigned char c = UART1_DATA;
        if (c >= 'a' && c <= 'z')
            c = (unsigned char)(c - 'a' + 'A');
        while (UART1_STATUS & (1u << 5)) {
        }
        UART1_DATA = c;
    }
}
