import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { IconButton } from '@/core/ui/Button';

interface TagsFieldProps {
  id: string;
  label: string;
  tags: readonly string[];
  onChange: (tags: string[]) => void;
}

/** Free-text tags: type one and press Enter (or Add); each tag can be removed. Repeats are ignored. */
export function TagsField({ id, label, tags, onChange }: TagsFieldProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState('');
  const add = () => {
    const tag = draft.trim();
    if (tag !== '' && !tags.includes(tag)) onChange([...tags, tag]);
    setDraft('');
  };
  return (
    <div className="tr-field">
      <label htmlFor={id}>{label}</label>
      {tags.length > 0 && (
        <ul className="cf-tags" data-testid={`${id}-tags`}>
          {tags.map((tag) => (
            <li key={tag} className="cf-tag">
              <span>{tag}</span>
              <IconButton
                icon="close"
                size={14}
                label={t('classes:form.labels.removeMaterial', { item: tag })}
                onClick={() => onChange(tags.filter((other) => other !== tag))}
              />
            </li>
          ))}
        </ul>
      )}
      <div className="tr-row">
        <input
          id={id}
          value={draft}
          placeholder={t('classes:form.labels.requiredMaterialsPlaceholder')}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              add();
            }
          }}
          style={{ flex: 1 }}
        />
        <button type="button" className="cf-link" onClick={add} disabled={draft.trim() === ''}>
          {t('classes:form.labels.addMaterial')}
        </button>
      </div>
    </div>
  );
}
