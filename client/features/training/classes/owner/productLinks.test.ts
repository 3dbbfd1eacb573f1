import { describe, expect, it } from 'vitest';
import { applyProductLinkUpdates, productLinkUpdates, productsLinkedTo, type ProductRules } from '@/features/training/classes/owner/productLinks';

const products: ProductRules[] = [
  { id: 1, recurrence_rules: [{ id: 3 }, { id: 4 }] },
  { id: 2, recurrence_rules: [{ id: 4 }] },
  { id: 3, recurrence_rules: null },
  { id: 4 },
  { id: 5, recurrence_rules: [{ id: 3 }] },
];

describe('product links of a rule', () => {
  it('the products that list the rule', () => {
    expect(productsLinkedTo(products, 3)).toEqual([1, 5]);
    expect(productsLinkedTo(products, 9)).toEqual([]);
  });

  it.each<[string, number, number[], number[], { productId: number; recurrence_rule_ids: number[] }[]]>([
    ['nothing changed', 3, [1, 5], [1, 5], []],
    ['a product added', 3, [1, 5], [1, 5, 2], [{ productId: 2, recurrence_rule_ids: [4, 3] }]],
    ['a product without rules added', 3, [1, 5], [1, 5, 3, 4], [
      { productId: 3, recurrence_rule_ids: [3] },
      { productId: 4, recurrence_rule_ids: [3] },
    ]],
    ['a product dropped, keeping its other rules', 3, [1, 5], [5], [{ productId: 1, recurrence_rule_ids: [4] }]],
    // The subscription switch turned off: the selection is emptied and every linked product loses the rule.
    ['everything dropped', 3, [1, 5], [], [
      { productId: 1, recurrence_rule_ids: [4] },
      { productId: 5, recurrence_rule_ids: [] },
    ]],
    ['a new rule linked to two products', 9, [], [2, 3], [
      { productId: 2, recurrence_rule_ids: [4, 9] },
      { productId: 3, recurrence_rule_ids: [9] },
    ]],
    ['a newly selected product that already lists the rule', 4, [], [2], []],
    ['a selected product the academy no longer has', 3, [1, 5], [1, 5, 42], []],
  ])('%s', (_label, ruleId, initial, selection, expected) => {
    expect(productLinkUpdates(products, ruleId, initial, selection)).toEqual(expected);
  });

  it('sends every update at once and reports a failure among them', async () => {
    const sent: number[] = [];
    const pending: Array<() => void> = [];
    const updateProduct = (productId: number) => {
      sent.push(productId);
      return productId === 2 ? Promise.reject(new Error('refused')) : new Promise<void>((resolve) => pending.push(resolve));
    };
    const done = applyProductLinkUpdates(
      [
        { productId: 1, recurrence_rule_ids: [] },
        { productId: 2, recurrence_rule_ids: [] },
        { productId: 3, recurrence_rule_ids: [] },
      ],
      updateProduct,
    );
    // All three were sent before any answered.
    expect(sent).toEqual([1, 2, 3]);
    for (const resolve of pending) resolve();
    expect(await done).toBe(false);
    expect(await applyProductLinkUpdates([{ productId: 1, recurrence_rule_ids: [3] }], () => Promise.resolve())).toBe(true);
  });
});
