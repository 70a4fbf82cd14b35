/* Counts a four-instruction loop between two ticks 20 ms apart. */
static unsigned int until(unsigned int tick)
{
    unsigned int n = 0;
    /* The loop ends on equality, so the tick asked for must still lie ahead. */
    __asm__ volatile("1: adds %0, %0, #1\n ldr r3, [%1]\n cmp r3, %2\n bne 1b\n"
                     : "+l"(n) : "l"(&SYS_TICK_MS), "l"(tick) : "r3", "cc", "memory");
    return n;
}
void program(void)
{
    static int done;
    if (done)
        return;
    done = 1;
    unsigned int start = SYS_TICK_MS + 2;
    /* Returns just as a tick begins, so the next call counts 20 whole ticks. */
    until(start);
    printf("loops %u clock %u\n", until(start + 20), CORE_CLOCK_HZ);
}
