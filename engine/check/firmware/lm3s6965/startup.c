/* Start of an LM3S6965 firmware: the vector table, the reset handler that makes C's memory, and
   the handlers of the exceptions the runtime does not use. */
#include <stdint.h>

extern uint32_t _stack_top, _data_start, _data_end, _data_load, _bss_start, _bss_end;
extern int main(void);
void tarvik_systick_handler(void);

void tarvik_reset_handler(void);

/* An unexpected exception stops here, where a debugger shows it, instead of running on. */
static void tarvik_default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".isr_vector"), used)) static void (*const tarvik_vectors[16 + 44])(void) = {
    (void (*)(void))(&_stack_top),
    tarvik_reset_handler,
    tarvik_default_handler, /* NMI */
    tarvik_default_handler, /* hard fault */
    tarvik_default_handler, /* memory management */
    tarvik_default_handler, /* bus fault */
    tarvik_default_handler, /* usage fault */
    0, 0, 0, 0,
    tarvik_default_handler, /* SVCall */
    tarvik_default_handler, /* debug monitor */
    0,
    tarvik_default_handler, /* PendSV */
    tarvik_systick_handler,
    /* The 44 interrupts of the chip stay disabled in the NVIC; a stray one stops like a fault. */
    [16 ... 16 + 43] = tarvik_default_handler,
};

void tarvik_reset_handler(void)
{
    uint32_t* from = &_data_load;
    for (uint32_t* to = &_data_start; to < &_data_end;)
        *to++ = *from++;
    for (uint32_t* to = &_bss_start; to < &_bss_end;)
        *to++ = 0;
    main();
    for (;;) {
    }
}
